-- SPDX-License-Identifier: GPL-3.0-or-later
-- Makes the session the reopen runs export: one stereo track holding a 3 s
-- WAV region, the plug-in at PLUGIN_PATH as its first plug-in, each
-- "Name=value" argument set through the plug-in's automation controls. An
-- empty PLUGIN_PATH leaves the track without a plug-in.
-- Usage: ardour7-lua make-session.lua DIR NAME PLUGIN_PATH [Name=value ...]
local dir, name, pluginPath = arg[1], arg[2], arg[3]
local sampleRate = 48000
local regionSeconds = 3

assert(create_session(dir, name, sampleRate), "cannot create the session")

local function FindPlugin(path)
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.LXVST and info.path == path then return info.unique_id end
  end
  error("no scanned VST plug-in at " .. path)
end

local track = Session:new_audio_track(2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()

-- No file import without the editor: a tone generator's output, bounced to
-- the session's audio folder, becomes the region.
local generator = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen")
assert(not generator:isnil(), "no SinGen")
track:add_processor_by_index(generator, 0, nil, true)
local region = track:bounce_range(0, regionSeconds * sampleRate, ARDOUR.InterThreadInfo(),
                                  track:main_outs(), false, "tone", false)
assert(not region:isnil(), "the bounce made no region")
track:remove_processor(generator, nil, true)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

local function AddPlugin(path, settings)
  local insert = ARDOUR.LuaAPI.new_plugin(Session, FindPlugin(path), ARDOUR.PluginType.LXVST, "")
  assert(not insert:isnil(), "cannot instantiate " .. path)
  assert(track:add_processor_by_index(insert, 0, nil, true) == 0, "cannot add the plug-in")
  local plugin = insert:to_insert():plugin(0)
  local controls = insert:to_automatable()
  for _, setting in ipairs(settings) do
    local label, value = setting:match("^(.-)=(.*)$")
    local found = false
    for parameter = 0, plugin:parameter_count() - 1 do
      if plugin:parameter_label(parameter) == label then
        controls:automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, parameter), false)
                :set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
        found = true
      end
    end
    assert(found, "no parameter " .. tostring(label))
  end
  return plugin:name()
end

local made = "no plug-in"
if pluginPath ~= "" then made = AddPlugin(pluginPath, {table.unpack(arg, 4)}) end

Session:save_state("", false, false, false, false, false)
print("made " .. made)
track, region = nil, nil
collectgarbage()
close_session()
