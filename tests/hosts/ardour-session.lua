-- Drives the installed VST 3 bundle through Ardour's headless session host: insert on a stereo track,
-- automate from the host, let the engine process, check the link follower, the latency report and
-- that a saved session restores every value. Prints "N passed, N failed".
io.stdout:setvbuf("no")  -- every line reaches the log, even if the host falls over
local dir = assert(os.getenv("QT_SESSION_DIR"), "QT_SESSION_DIR not set")
local passed, failed = 0, 0

local function check(ok, what)
  if ok then passed = passed + 1 else failed = failed + 1 end
  print((ok and "ok   " or "FAIL ") .. what)
end

local function near(a, b) return math.abs(a - b) < 1e-3 end

local function param(proc, i) return (ARDOUR.LuaAPI.get_processor_param(proc, i, true)) end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(dir, "qt", 48000)
check(session ~= nil and AudioEngine:running(), "session runs on the dummy engine")

local track = session:new_audio_track(2, 2, nil, 1, "Clip", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(session, "QuorvaTrelix", ARDOUR.PluginType.VST3, "")
check(not proc:isnil(), "the host found and created the plug-in")
if proc:isnil() then
  print(string.format("%d passed, %d failed", passed, failed))
  os.exit(1)
end
check(track:add_processor_by_index(proc, 0, nil, true) == 0, "inserted on a stereo track")
local insert = proc:to_insert()
check(insert:plugin(0):parameter_count() == 13, "twelve parameters and the host bypass")

local latencyBefore = insert:signal_latency()
ARDOUR.LuaAPI.set_processor_param(proc, 11, 0)  -- "None"
ARDOUR.LuaAPI.set_processor_param(proc, 6, 6)   -- Input +6 dB: "Link I/O" moves Output
ARDOUR.LuaAPI.usleep(1500000)
check(latencyBefore == 5, "\"Auto\" at 48 kHz reports the filters' 5 samples of latency")
check(insert:signal_latency() == 0, "\"None\" reports no latency")
check(near(param(proc, 7), -6), "the Output follower came back from the audio thread")
ARDOUR.LuaAPI.set_processor_param(proc, 11, 1)  -- "Good (16x)"
ARDOUR.LuaAPI.usleep(1000000)
check(insert:signal_latency() == 5, "\"Good (16x)\" reports 5 samples of latency")

session:save_state("", false, false, false, false, false)
close_session()

session = load_session(dir, "qt")
local restored = nil
for route in session:get_routes():iter() do
  local p = route:nth_plugin(0)
  if not p:isnil() then restored = p end
end
check(restored ~= nil, "the reloaded session holds the plug-in")
if restored then
  check(near(param(restored, 6), 6) and near(param(restored, 7), -6), "gains restored from the saved state")
  check(param(restored, 11) == 1, "oversampling mode restored")
end
close_session()

print(string.format("%d passed, %d failed", passed, failed))
if failed > 0 then os.exit(1) end
