-- A session of Ardour's own with Tarnwell on two tracks, made, saved and
-- opened again by Ardour's headless Lua tool on the dummy backend.
--
-- $TARNWELL_SESSION_MODE "make": a new session in $TARNWELL_ARDOUR_WORK/session
-- with a track "vst3" holding Tarnwell.vst3 (class ID $TARNWELL_VST3_UID) and
-- a track "lv2" holding Tarnwell.lv2, each after the "Tarnwell Test Burst"
-- (tests/ardour/burst.lua), with a program chosen as Ardour's preset and
-- values then set as a user sets them; each track is bounced, then the
-- session is saved.
-- "open": the session in $TARNWELL_SESSION (its folder) is opened and each
-- track bounced.
-- "program": a new session in $TARNWELL_ARDOUR_WORK/program with Tarnwell.vst3
-- on an active track, run by the engine; program $TARNWELL_PROGRAM chosen as
-- Ardour's preset, with no panel open, and the session saved once Ardour shows
-- the program's values (or five seconds later).
-- Every mode runs the engine at $TARNWELL_SESSION_RATE, the session's rate.
-- "make" and "open" print, for each track, "bounced NAME: LEFT RIGHT" with the
-- bounce's two mono files, then "values NAME: V0 V1 ..." with Ardour's values
-- of the plug-in's parameters and, where Ardour shows the engine setting,
-- "engine NAME: V" with its value; "make" prints before that, for each track,
-- "program NAME: V0 V1 ..." with Ardour's values right after the program was
-- chosen. Their tracks are inactive: the engine does not run them, and each
-- bounce starts from the plug-in as it was made or loaded.
local work = assert(os.getenv("TARNWELL_ARDOUR_WORK"), "TARNWELL_ARDOUR_WORK is not set")
local mode = assert(os.getenv("TARNWELL_SESSION_MODE"), "TARNWELL_SESSION_MODE is not set")
local uid = assert(os.getenv("TARNWELL_VST3_UID"), "TARNWELL_VST3_UID is not set")
local rate = assert(tonumber(os.getenv("TARNWELL_SESSION_RATE")), "TARNWELL_SESSION_RATE is not set")
local parameter_count = 18

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy backend did not start")

-- Ardour's values of the plug-in's parameters, as texts.
local function shown(plugin)
  local values = {}
  for index = 0, parameter_count - 1 do
    local value, ok = ARDOUR.LuaAPI.get_plugin_insert_param(plugin:to_insert(), index, false)
    assert(ok[3], "parameter " .. index .. " not read")
    values[#values + 1] = string.format("%.9g", value)
  end
  return table.concat(values, " ")
end

-- Ardour's index of the engine setting, nil where it shows none: it leaves
-- out a VST 3 parameter that is not automatable, so only LV2's port is there.
local function engine_index(plugin)
  local instance = plugin:to_insert():plugin(0)
  for index = 0, instance:parameter_count() - 1 do
    local id = instance:nth_parameter(index, false)
    if instance:parameter_is_input(id) and instance:parameter_label(id) == "Engine" then
      return index
    end
  end
  return nil
end

-- What each track holds: the program (Ardour's preset URI), the values set
-- after it, by Ardour's parameter index, and the engine where Ardour can set
-- it (1: Original; a new instance plays Refined, so the session holds both).
local kinds = {
  { name = "vst3", id = uid, type = ARDOUR.PluginType.VST3,
    preset = string.format("VST3-P:%s:%04d", uid, 3), edits = { [2] = 0.8, [11] = 0.6, [7] = 0.35 } },
  { name = "lv2", id = "urn:quillmoor:tarnwell", type = ARDOUR.PluginType.LV2,
    preset = "urn:quillmoor:tarnwell#program7", edits = { [2] = 0.9, [4] = 1800, [11] = -12 }, engine = 1 },
}

local function make(session)
  for _, kind in ipairs(kinds) do
    local track = session:new_audio_track(2, 2, nil, 1, kind.name, ARDOUR.PresentationInfo.max_order,
      ARDOUR.TrackMode.Normal, true):front()
    track:input():disconnect_all(nil)
    track:set_active(false, nil)
    local burst = ARDOUR.LuaAPI.new_luaproc(session, "Tarnwell Test Burst")
    assert(not burst:isnil(), "no Tarnwell Test Burst")
    track:add_processor_by_index(burst, 0, nil, true)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, kind.id, kind.type, "")
    assert(not plugin:isnil(), "Ardour did not load " .. kind.id)
    track:add_processor_by_index(plugin, 1, nil, true)
    local instance = plugin:to_insert():plugin(0)
    local preset = instance:preset_by_uri(kind.preset)
    assert(preset and instance:load_preset(preset), "no preset " .. kind.preset)
    print("program " .. kind.name .. ": " .. shown(plugin))
    for index, value in pairs(kind.edits) do
      assert(ARDOUR.LuaAPI.set_plugin_insert_param(plugin:to_insert(), index, value),
        "parameter " .. index .. " not set")
    end
    if kind.engine then
      local index = assert(engine_index(plugin), "no engine setting on " .. kind.name)
      assert(ARDOUR.LuaAPI.set_plugin_insert_param(plugin:to_insert(), index, kind.engine), "the engine not set")
    end
  end
end

local function report(session)
  for _, kind in ipairs(kinds) do
    local track = session:route_by_name(kind.name):to_track()
    assert(not track:isnil(), "no track " .. kind.name)
    local plugin = track:nth_plugin(1)
    assert(not plugin:isnil(), "no plug-in on " .. kind.name)
    local region = track:bounce_range(0, 2 * rate, ARDOUR.InterThreadInfo(), plugin, true, kind.name, false)
    assert(not region:isnil(), "the bounce of " .. kind.name .. " failed")
    print("bounced " .. kind.name .. ": " .. region:source(0):to_filesource():path() .. " " ..
      region:source(1):to_filesource():path())
    print("values " .. kind.name .. ": " .. shown(plugin))
    local engine = engine_index(plugin)
    if engine then
      local value = ARDOUR.LuaAPI.get_plugin_insert_param(plugin:to_insert(), engine, false)
      print(string.format("engine %s: %.9g", kind.name, value))
    end
  end
end

-- Locals die with the function, so nothing refers to a track once the
-- session is closed.
local function run()
  if mode == "make" then
    local session = assert(create_session(work .. "/session", "tarnwell", rate), "no session")
    make(session)
    report(session)
    assert(session:save_state("", false, false, false, false, false), "the session was not saved")
  elseif mode == "program" then
    local session = assert(create_session(work .. "/program", "tarnwell", rate), "no session")
    local track = session:new_audio_track(2, 2, nil, 1, "vst3", ARDOUR.PresentationInfo.max_order,
      ARDOUR.TrackMode.Normal, true):front()
    local plugin = ARDOUR.LuaAPI.new_plugin(session, uid, ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "Ardour did not load " .. uid)
    track:add_processor_by_index(plugin, 0, nil, true)
    local instance = plugin:to_insert():plugin(0)
    local uri = string.format("VST3-P:%s:%04d", uid, tonumber(os.getenv("TARNWELL_PROGRAM")))
    local preset = instance:preset_by_uri(uri)
    assert(preset and instance:load_preset(preset), "no preset " .. uri)
    -- The engine runs the track in cycles of its own: up to five seconds for
    -- Ardour to show the program's values ($TARNWELL_PROGRAM_VALUES, as
    -- "values" prints them); the session is saved whatever it shows then.
    local wanted = os.getenv("TARNWELL_PROGRAM_VALUES")
    for _ = 1, 500 do
      if shown(plugin) == wanted then break end
      ARDOUR.LuaAPI.usleep(10000)
    end
    print("values vst3: " .. shown(plugin))
    assert(session:save_state("", false, false, false, false, false), "the session was not saved")
  else
    local folder = assert(os.getenv("TARNWELL_SESSION"), "TARNWELL_SESSION is not set")
    local session = assert(load_session(folder, "tarnwell"), "the session did not open")
    report(session)
  end
end

run()
collectgarbage()
close_session()
