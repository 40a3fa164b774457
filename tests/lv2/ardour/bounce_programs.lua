-- Ardour's headless Lua tool renders Tarnwell through Ardour's own track
-- processing. A session on the dummy backend, in $TARNWELL_ARDOUR_WORK/session,
-- gets one stereo track holding half a second of Ardour's noise (ACE Noise,
-- bounced to a region at one second, played without fades). The track is then
-- bounced through nothing ("dry"), and through Tarnwell.lv2, added by its URI,
-- and the VST 2 Tarnwell.so, each with factory program N ("lv2-N", "vst-N").
-- Each bounce prints "bounced NAME: LEFT RIGHT" with its two mono files.
--
-- Bounces rather than exports: this Ardour (7.3) finishes an export on the
-- engine's thread while the caller already tears it down, and corrupts its
-- heap now and then; a bounce runs on the calling thread.
local work = assert(os.getenv("TARNWELL_ARDOUR_WORK"), "TARNWELL_ARDOUR_WORK is not set")
local rate = 44100
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy backend did not start")
local session = assert(create_session(work .. "/session", "tarnwell", rate), "no session")

-- Renders the track's region through its processors up to and including
-- endpoint, or up to endpoint alone.
local function bounce(track, name, endpoint, include_endpoint, length)
  local region = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), endpoint, include_endpoint, name, false)
  assert(not region:isnil(), "the bounce of " .. name .. " failed")
  return region
end

-- Prints how Ardour's plug-in list shows both ("listed ID: NAME by MAKER,
-- CATEGORY"); returns the VST 2 plug-in's ID.
local function list_tarnwell()
  local uid
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.name == "Tarnwell" then
      print(string.format("listed %s: %s by %s, %s", info.unique_id, info.name, info.creator, info.category))
      if info.type == ARDOUR.PluginType.LXVST then uid = info.unique_id end
    end
  end
  return assert(uid, "Ardour did not find the VST 2 Tarnwell")
end

-- Locals die with the function, so nothing refers to the track once the
-- session is closed.
local function render()
  local track = session:new_audio_track(2, 2, nil, 1, "Tarnwell", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
  track:input():disconnect_all(nil)

  local noise = ARDOUR.LuaAPI.new_luaproc(session, "ACE Noise")
  assert(not noise:isnil(), "no ACE Noise")
  track:add_processor_by_index(noise, 0, nil, true)
  local burst = bounce(track, "noise", noise, true, rate // 2)
  track:remove_processor(noise, nil, true)
  burst:to_audioregion():set_fade_in_active(false)
  burst:to_audioregion():set_fade_out_active(false)
  track:playlist():add_region(burst, Temporal.timepos_t(rate), 1, false, 0, 0, false)
  -- An inactive track is not run by the engine, and a bounce still runs it:
  -- each plug-in starts the bounce as new, as it starts a rendering in the
  -- test's host. (Silence run through first would move the Bit Rot phase.)
  track:set_active(false, nil)

  local function render_through(name, endpoint, include_endpoint)
    local region = bounce(track, name, endpoint, include_endpoint, 6 * rate)
    print("bounced " .. name .. ": " .. region:source(0):to_filesource():path() .. " " ..
      region:source(1):to_filesource():path())
  end
  -- Up to the track's output, which the bounce must not run: it writes the
  -- engine's port buffers.
  render_through("dry", track:main_outs(), false)

  -- Presets as Ardour names them: the bundle's preset URIs, and its own
  -- names for a VST 2 plug-in's programs.
  local uid = list_tarnwell()
  local kinds = {
    { name = "lv2", id = "urn:quillmoor:tarnwell", type = ARDOUR.PluginType.LV2,
      preset = function(n) return "urn:quillmoor:tarnwell#program" .. n end },
    { name = "vst", id = "Tarnwell", type = ARDOUR.PluginType.LXVST,
      preset = function(n) return string.format("VST:%s:%04d", uid, n) end },
  }
  for n = 0, 9 do
    for _, kind in ipairs(kinds) do
      local plugin = ARDOUR.LuaAPI.new_plugin(session, kind.id, kind.type, "")
      assert(not plugin:isnil(), "Ardour did not load " .. kind.id)
      -- new_plugin's own preset argument leaves the defaults in this Ardour.
      local instance = plugin:to_insert():plugin(0)
      local preset = instance:preset_by_uri(kind.preset(n))
      assert(preset and instance:load_preset(preset), "no preset " .. kind.preset(n))
      track:add_processor_by_index(plugin, 0, nil, true)
      render_through(kind.name .. "-" .. n, plugin, true)
      track:remove_processor(plugin, nil, true)
    end
  end
end

render()
collectgarbage()
close_session()
