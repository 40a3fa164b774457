-- Ardour's headless Lua tool renders Tarnwell.vst3 through Ardour's own track
-- processing. The session is made as tests/lv2/ardour/bounce_programs.lua
-- makes it: the dummy backend, one stereo track holding half a second of ACE
-- Noise at one second, the track inactive so that each plug-in starts its
-- bounce as new. The track is bounced through nothing ("dry"), and through a
-- new Tarnwell.vst3 (by its class ID in $TARNWELL_VST3_UID) each time: with
-- its defaults ("default"), with program N loaded as Ardour's preset
-- VST3-P:<uid>:000N ("program-N"), and with parameters set directly
-- ("parameters", the values in $TARNWELL_PARAMETERS: "index=value,...").
-- Each bounce prints "bounced NAME: LEFT RIGHT" with its two mono files.
local work = assert(os.getenv("TARNWELL_ARDOUR_WORK"), "TARNWELL_ARDOUR_WORK is not set")
local uid = assert(os.getenv("TARNWELL_VST3_UID"), "TARNWELL_VST3_UID is not set")
local parameters = assert(os.getenv("TARNWELL_PARAMETERS"), "TARNWELL_PARAMETERS is not set")
local rate = 44100
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy backend did not start")
local session = assert(create_session(work .. "/session", "tarnwell", rate), "no session")

local function bounce(track, name, endpoint, include_endpoint, length)
  local region = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), endpoint, include_endpoint, name, false)
  assert(not region:isnil(), "the bounce of " .. name .. " failed")
  return region
end

-- How Ardour's plug-in list shows it: "listed ID: NAME by MAKER, CATEGORY".
local function list_tarnwell()
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.VST3 and info.unique_id == uid then
      print(string.format("listed %s: %s by %s, %s", info.unique_id, info.name, info.creator, info.category))
    end
  end
end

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
  track:set_active(false, nil)

  local function render_through(name, endpoint, include_endpoint)
    local region = bounce(track, name, endpoint, include_endpoint, 6 * rate)
    print("bounced " .. name .. ": " .. region:source(0):to_filesource():path() .. " " ..
      region:source(1):to_filesource():path())
  end
  render_through("dry", track:main_outs(), false)
  list_tarnwell()

  -- setup(instance, insert) prepares a new instance before its bounce.
  local function through_new(name, setup)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, uid, ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "Ardour did not load " .. uid)
    setup(plugin:to_insert():plugin(0), plugin:to_insert())
    track:add_processor_by_index(plugin, 0, nil, true)
    render_through(name, plugin, true)
    track:remove_processor(plugin, nil, true)
  end

  through_new("default", function() end)
  for n = 0, 9 do
    through_new("program-" .. n, function(instance)
      local uri = string.format("VST3-P:%s:%04d", uid, n)
      local preset = instance:preset_by_uri(uri)
      assert(preset and instance:load_preset(preset), "no preset " .. uri)
    end)
  end
  through_new("parameters", function(_, insert)
    for index, value in string.gmatch(parameters, "(%d+)=([%d.]+)") do
      assert(ARDOUR.LuaAPI.set_plugin_insert_param(insert, tonumber(index), tonumber(value)),
        "parameter " .. index .. " not set")
    end
  end)
end

render()
collectgarbage()
close_session()
