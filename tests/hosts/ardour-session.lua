-- Drives the installed plug-in (QT_PLUGIN_TYPE: VST3 for the bundle, LXVST for the VST 2 library)
-- through Ardour's headless session host: insert on a stereo track, automate from the host, let the
-- engine process, check the link followers (in the host's controls and its saved session), the
-- latency report and that a saved session restores every value. Prints "N passed, N failed".
io.stdout:setvbuf("no")  -- every line reaches the log, even if the host falls over
local dir = assert(os.getenv("QT_SESSION_DIR"), "QT_SESSION_DIR not set")
local pluginType = assert(os.getenv("QT_PLUGIN_TYPE"), "QT_PLUGIN_TYPE not set")
local passed, failed = 0, 0

local function check(ok, what)
  if ok then passed = passed + 1 else failed = failed + 1 end
  print((ok and "ok   " or "FAIL ") .. what)
end

local function near(a, b) return math.abs(a - b) < 1e-3 end

-- Ardour shows VST 3 parameters by their plain values and VST 2 parameters as 0..1.
local function value(plain, min, max)
  if pluginType == "VST3" then return plain end
  return (plain - min) / (max - min)
end
local function gain(dB) return value(dB, -15, 15) end
local function oversampling(mode) return value(mode, 0, 4) end

local function param(proc, i) return (ARDOUR.LuaAPI.get_processor_param(proc, i, true)) end

-- Lets the engine run until `done` holds; false only past a bound no working run reaches.
local function waitUntil(done)
  for _ = 1, 400 do
    if done() then return true end
    ARDOUR.LuaAPI.usleep(50000)
  end
  return done()
end

local function readFile(path)
  local file = assert(io.open(path, "rb"))
  local text = file:read("a")
  file:close()
  return text
end

local function base64Decode(text)
  local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
  local bytes, bits, count = {}, 0, 0
  for c in text:gmatch("[%w+/]") do
    bits = (bits << 6) | (alphabet:find(c, 1, true) - 1)
    count = count + 6
    if count >= 8 then
      count = count - 8
      bytes[#bytes + 1] = string.char((bits >> count) & 0xFF)
    end
  end
  return table.concat(bytes)
end

-- What a saved session holds for a parameter: the host's control, and the plug-in's own state.
local function savedValues(sessionFile, name)
  local session = readFile(sessionFile)
  local control = session:match('<Controllable name="' .. name .. '"[^>]-value="([^"]*)"')
  local state = base64Decode(session:match("<chunk[^>]*>%s*([^<]-)%s*</chunk>") or "")
  local plugin = state:match('"name":"' .. name .. '","value":([-%d.eE+]+)')
  return tonumber(control), tonumber(plugin)
end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(dir, "qt", 48000)
check(session ~= nil and AudioEngine:running(), "session runs on the dummy engine")

local track = session:new_audio_track(2, 2, nil, 1, "Clip", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(session, "QuorvaTrelix", ARDOUR.PluginType[pluginType], "")
check(not proc:isnil(), "the host found and created the plug-in")
if proc:isnil() then
  print(string.format("%d passed, %d failed", passed, failed))
  os.exit(1)
end
check(track:add_processor_by_index(proc, 0, nil, true) == 0, "inserted on a stereo track")
local insert = proc:to_insert()
if pluginType == "VST3" then
  check(insert:plugin(0):parameter_count() == 13, "twelve parameters and the host bypass")
else
  check(insert:plugin(0):parameter_count() == 12, "twelve parameters")
end

local latencyBefore = insert:signal_latency()
ARDOUR.LuaAPI.set_processor_param(proc, 11, oversampling(0))  -- "None"
ARDOUR.LuaAPI.set_processor_param(proc, 6, gain(6))           -- Input +6 dB: "Link I/O" moves Output
check(latencyBefore == 5, "\"Auto\" at 48 kHz reports the filters' 5 samples of latency")
check(waitUntil(function() return insert:signal_latency() == 0 end), "\"None\" reports no latency")
check(waitUntil(function() return near(param(proc, 7), gain(-6)) end), "the Output follower came back to the host")
ARDOUR.LuaAPI.set_processor_param(proc, 11, oversampling(1))  -- "Good (16x)"
check(waitUntil(function() return insert:signal_latency() == 5 end), "\"Good (16x)\" reports 5 samples of latency")
-- "Link ceiling" is on: the host's own control of the negative ceiling follows the positive one.
ARDOUR.LuaAPI.set_processor_param(proc, 3, value(-9.3, -30, 0))
check(waitUntil(function() return near(param(proc, 4), value(-9.3, -30, 0)) end),
      "the host's control of the negative ceiling followed")

session:save_state("", false, false, false, false, false)
local control, plugin = savedValues(dir .. "/qt.ardour", "Negative ceiling")
check(control ~= nil and plugin ~= nil and near(plugin, -9.3) and near(control, value(plugin, -30, 0)),
      string.format("the saved session's control of the follower holds the plug-in's value (%s, %s)",
                    tostring(control), tostring(plugin)))
close_session()

session = load_session(dir, "qt")
local restored = nil
for route in session:get_routes():iter() do
  local p = route:nth_plugin(0)
  if not p:isnil() then restored = p end
end
check(restored ~= nil, "the reloaded session holds the plug-in")
if restored then
  check(near(param(restored, 6), gain(6)) and near(param(restored, 7), gain(-6)), "gains restored from the saved state")
  check(near(param(restored, 11), oversampling(1)), "oversampling mode restored")
end
close_session()

print(string.format("%d passed, %d failed", passed, failed))
if failed > 0 then os.exit(1) end
