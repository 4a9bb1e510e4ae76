-- SPDX-License-Identifier: GPL-3.0-or-later
-- Reopens the session, prints its first plug-in's restored parameters (if
-- the track has one),
-- exports the track's region as WAV into DIR/export and closes. (Lua cannot
-- set a session range, so the region's extent stands for it.)
-- Usage: ardour7-lua export-session.lua DIR NAME
local dir, name = arg[1], arg[2]
local wavAtSessionRate = "75969a1c-3133-4694-864b-a1fa50e43348"

assert(load_session(dir, name), "cannot load the session")

local track = Session:route_by_name("Track")
local regionStart, regionEnd
for region in track:to_track():playlist():region_list():iter() do
  regionStart = region:position():samples()
  regionEnd = regionStart + region:length():samples()
end
local function PrintRestored(insert)
  local plugin = insert:to_insert():plugin(0)
  local controls = insert:to_automatable()
  for parameter = 0, plugin:parameter_count() - 1 do
    local control = controls:automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, parameter), false)
    print(string.format("restored %s=%.6f", plugin:parameter_label(parameter), control:get_value()))
  end
end
local insert = track:nth_plugin(0)
if not insert:isnil() then PrintRestored(insert) end
track, insert = nil, nil
collectgarbage()

local export = Session:simple_export()
assert(export:set_preset(wavAtSessionRate), "no WAV export preset")
export:set_folder(dir .. "/export")
export:set_name("render")
export:set_range(regionStart, regionEnd)
assert(export:run_export(), "the export failed")
print("exported")
close_session()
