-- Calls every wrapper of the module `vx` with every count of arguments from none to one past its
-- largest, drawn from a table of awkward values: numbers at the edges, texts, tables, a file, a
-- light userdata, a box of each class, a box of an engine constant and a box whose object is gone.
-- A wrapper may refuse anything with a Lua error; it must never crash, leak or unbalance the stack
-- (the test build checks every wrapper's stack). The walk finds new classes and functions itself.
-- Run by morvane on the engine module, and by the binding tests on their own module.

local module = vx
assert(type(module) == "table", "the module is open")

-- One share of the walk: "sweep.lua 2 4" calls the second of four interleaved shares of the
-- wrappers, so that the shares can run side by side. Without arguments it calls them all.
local given = rawget(_G, "sys") and sys.argc >= 2
local share = given and tonumber(sys.argv[1]) or 1
local shares = given and tonumber(sys.argv[2]) or 1

-- Wrappers that would stop or stall the walk rather than answer.
local skipped = {
	Sleep = "waits for as long as it is told",
	__disown = "hands the object to the engine, which a walk has no engine to take it",
	-- Files: the walk reaches only the filesystems it makes itself (empty, so nothing is written);
	-- these act on the process's own, which serves the real working directory.
	SetCurrentWorkingDirectory = "moves the whole process to another folder",
	UnmountAllFileDrivers = "would leave the process without its files",
}

local NIL = {} -- stands for nil in the lists below

-- The light userdata: the module's type table is the one a script can reach.
local light = debug.getregistry().swig_runtime_data_type_pointer4
assert(type(light) == "userdata" and getmetatable(light) == nil, "a light userdata")

-- Movies, when the module has them and the test clips are at hand: a clip copied into the walk's
-- own folder (a wrapper may write or delete what it is given) and mounted there, beside a FIFO and
-- a folder, which are paths that are not movies.
local movie_paths = {}
local clips = os.getenv("MORVANE_TEST_CLIPS")
if clips and module.WebMMovie and rawget(_G, "sys") then
	local source = assert(io.open(clips .. "/vp8_64x48_vorbis.webm", "rb"))
	local copy = assert(io.open("movie.webm", "wb"))
	copy:write(source:read("*a"))
	source:close()
	copy:close()
	os.execute("mkfifo fifo && mkdir folder")
	module.MountFileDriver(module.StdFileDriver(sys.cwd, true), "@sweep/")
	movie_paths = {"@sweep/movie.webm", "@sweep/fifo", "@sweep/folder", "@sweep/"}
	assert(module.WebMMovie():Open(movie_paths[1]), "the copied clip opens")
end

-- Fresh for each wrapper, so that what one stores into a table cannot reach the next.
local function plain_values()
	local list = {
		NIL, false, true, 0, 1, -1, 0.5, -0.5, 0 / 0, 1 / 0, -1 / 0, 1e300, -1e300, 2 ^ 31, 2 ^ 32, -2 ^ 31 - 1,
		2 ^ 53, 2 ^ 64, "", "abc", "12", "-3", string.rep("x", 5000), "a\0b", {}, {1, 2, 3}, {x = 1, y = 2},
		io.stdout, print, coroutine.create(function() end), light,
	}
	for _, path in ipairs(movie_paths) do list[#list + 1] = path end
	return list
end

-- An open movie with its video and sound data, and the video data and frame of a movie that is
-- collected while a picture is requested for the frame (the walk's collections take it).
local function add_movie_values(list)
	if not movie_paths[1] then return end
	local movie = module.WebMMovie()
	list[#list + 1] = movie
	if not movie:Open(movie_paths[1]) then return end
	list[#list + 1] = movie:GetVideoData()
	list[#list + 1] = movie:GetAudioData()
	local gone = module.WebMMovie()
	gone:Open(movie_paths[1])
	local video, frame = gone:GetVideoData(), module.VideoFrame()
	if video then
		video:GetFrameAsync(frame)
		list[#list + 1] = video
	end
	list[#list + 1] = frame
end

-- Classes: a static table of the module with a constructor. Each walk step makes fresh boxes, so
-- that a wrapper destroying its argument (a "__gc" called by hand) cannot spoil the next step.
local classes, class_names = {}, {}
for name, value in pairs(module) do
	local mt = type(value) == "table" and getmetatable(value)
	if mt and rawget(mt, ".instance") then
		classes[name] = value
		class_names[#class_names + 1] = name
	end
end
table.sort(class_names)

local function make_box(class)
	local mt = getmetatable(class)
	if not rawget(mt, "__call") then return nil end
	local forms = {{}, {1}, {1, 1}, {1, 1, 1}, {1, 1, 1, 1}, {"a"}}
	for _, form in ipairs(forms) do
		local ok, box = pcall(class, unpack(form))
		if ok and type(box) == "userdata" then return box end
	end
end

local constants = {} -- boxes read from variables and static values (the engine's own objects)

-- A live box of the class and one whose object is gone (nil for a class that allows one object at
-- a time). A class slow to make (one that opens an audio device, say) is made once and its boxes
-- shared by every later step: made afresh for each of the thousands of wrappers, the few such
-- classes cost the walk more than all its calls, and the cost grew with classes times wrappers.
local slow_boxes = {}
local function class_boxes(name)
	local kept = slow_boxes[name]
	if kept then return kept.box, kept.gone end
	local started = os.clock()
	local box = make_box(classes[name])
	local gone = box and make_box(classes[name])
	local gc = gone and getmetatable(gone).__gc
	if gc then gc(gone) end
	if os.clock() - started > 0.002 then slow_boxes[name] = {box = box, gone = gone} end
	return box, gone
end

local function values()
	local list = plain_values()
	for _, name in ipairs(class_names) do
		local box, gone = class_boxes(name)
		if box then
			list[#list + 1] = box
			list[#list + 1] = gone
		end
	end
	for _, box in ipairs(constants) do list[#list + 1] = box end
	-- Objects the module hands out without a constructor: the process's GUI object.
	local gui = type(rawget(module, "GetDearImGui")) == "function" and module.GetDearImGui()
	if gui then list[#list + 1] = gui end
	add_movie_values(list)
	return list
end

local calls, refusals = 0, 0
local function try(f, n, pick)
	local args = {}
	for j = 1, n do
		local value = pick(j)
		if value == NIL then value = nil end
		args[j] = value
	end
	calls = calls + 1
	local ok = pcall(f, unpack(args, 1, n))
	if not ok then refusals = refusals + 1 end
end

-- The largest count a wrapper takes, from its own count error (one past four when it says none).
local function largest_count(f)
	local ok, message = pcall(f, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil)
	if not ok and type(message) == "string" then
		local most = message:match("expected %d+%.%.(%d+) args")
		if most then return tonumber(most) end
		local longest
		for prototype in message:gmatch("\n    ([^\n]+)") do
			local inside = prototype:match("%((.*)%)") or ""
			local count = inside == "" and 0 or select(2, inside:gsub(",", ",")) + 1
			longest = math.max(longest or 0, count + 1) -- a method's object is one more
		end
		if longest then return longest end
	end
	return 4
end

local walked, found = {}, 0
local function sweep(label, f)
	if type(f) ~= "function" or walked[f] then return end
	walked[f] = true
	-- Every share finds the wrappers in the same order and keeps every shares-th one.
	found = found + 1
	if (found - 1) % shares ~= share - 1 then return end
	local most = math.min(largest_count(f), 8)
	local pool = values()
	local size = #pool
	for n = 0, most + 1 do
		for i = 1, size do
			try(f, n, function(j) return pool[(i + j * 7) % size + 1] end)
			-- Every value once in the object's place, followed by sensible numbers.
			try(f, n, function(j) if j == 1 then return pool[i] end return 1 end)
		end
	end
	collectgarbage()
end

local function sweep_table(prefix, t)
	local names = {}
	for name in pairs(t) do if type(name) == "string" then names[#names + 1] = name end end
	table.sort(names)
	for _, name in ipairs(names) do
		if not skipped[name] then sweep(prefix .. name, rawget(t, name)) end
	end
end

-- Reading every variable first: the boxes of engine constants join the pool.
local function read_variables(t, mt)
	local get = rawget(mt, ".get")
	if type(get) ~= "table" then return end
	for name in pairs(get) do
		local ok, value = pcall(function() return t[name] end)
		if ok and type(value) == "userdata" then constants[#constants + 1] = value end
	end
end

local module_mt = getmetatable(module)
read_variables(module, module_mt)
for _, name in ipairs(class_names) do read_variables(classes[name], getmetatable(classes[name])) end

-- Module functions, the module's variables (getters and setters) and its own metamethods.
sweep_table("vx.", module)
sweep_table("vx.get.", rawget(module_mt, ".get"))
sweep_table("vx.set.", rawget(module_mt, ".set"))
sweep_table("vx.fn.", rawget(module_mt, ".fn"))
sweep_table("vx.mt.", module_mt)

for _, name in ipairs(class_names) do
	local class = classes[name]
	local static_mt = getmetatable(class)
	local instance_mt = rawget(static_mt, ".instance")
	sweep_table(name .. ".", class)
	sweep_table(name .. ".static.", static_mt)
	sweep_table(name .. ".static.get.", rawget(static_mt, ".get"))
	sweep_table(name .. ".static.set.", rawget(static_mt, ".set"))
	sweep_table(name .. ".mt.", instance_mt)
	-- A class without attributes reads its methods from a table, whose own "__index" searches on.
	local index = rawget(instance_mt, "__index")
	if type(index) == "table" and getmetatable(index) then
		sweep(name .. ".mt.__index.__index", rawget(getmetatable(index), "__index"))
	end
	sweep_table(name .. ".get.", rawget(instance_mt, ".get"))
	sweep_table(name .. ".set.", rawget(instance_mt, ".set"))
	sweep_table(name .. ".fn.", rawget(instance_mt, ".fn"))
end
sweep("swig_type", swig_type)
sweep("swig_equals", swig_equals)

-- Compiled traces hold the values they were specialised on: dropped, so everything is collected.
if jit then jit.flush() end
collectgarbage()
collectgarbage()
print("swept " .. calls .. " calls, " .. refusals .. " refused")
