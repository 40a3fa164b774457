-- Ardour's headless Lua tool lists the plug-ins its plug-in manager knows, with
-- no plug-in path set: each Tarnwell as "listed TYPE ID PATH: NAME by MAKER".
-- Ardour lists only after an engine and a session exist, so it makes both in
-- $TARNWELL_ARDOUR_WORK with the dummy backend.
local work = assert(os.getenv("TARNWELL_ARDOUR_WORK"), "TARNWELL_ARDOUR_WORK is not set")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the dummy backend did not start")
assert(create_session(work .. "/session", "list", 44100), "no session")
local types = {[ARDOUR.PluginType.LV2] = "LV2", [ARDOUR.PluginType.LXVST] = "LXVST",
               [ARDOUR.PluginType.VST3] = "VST3"}
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Tarnwell" then
    print(string.format("listed %s %s %s: %s by %s", types[info.type] or "other", info.unique_id, info.path,
      info.name, info.creator))
  end
end
close_session()
