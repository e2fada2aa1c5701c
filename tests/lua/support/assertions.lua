-- Assertions shared by the Lua tests: each failure names what was checked and points at the
-- caller's line. Load with: local check = require("support.assertions")
local check = {}

local function show(value)
	if type(value) == "string" then
		return string.format("%q", value)
	end
	return tostring(value)
end

-- Calls fn with the arguments; it must raise an error whose text contains expected (plain text).
-- Answers the error text.
function check.raises(expected, fn, ...)
	local ok, message = pcall(fn, ...)
	if ok then
		error("should have raised: " .. expected, 2)
	end
	message = tostring(message)
	if not message:find(expected, 1, true) then
		error("raised " .. show(message) .. ", expected it to contain " .. show(expected), 2)
	end
	return message
end

-- Calls fn with the arguments; it must not raise. Answers its results.
function check.succeeds(fn, ...)
	local results = { pcall(fn, ...) }
	if not results[1] then
		error("raised " .. tostring(results[2]), 2)
	end
	return unpack(results, 2, table.maxn(results))
end

-- actual == expected (for tables: the same keys holding equal values, one level deep).
function check.equal(actual, expected, what)
	local same = actual == expected
	if not same and type(actual) == "table" and type(expected) == "table" then
		same = true
		for key, value in pairs(expected) do
			same = same and actual[key] == value
		end
		for key in pairs(actual) do
			same = same and expected[key] ~= nil
		end
	end
	if not same then
		local shown_actual, shown_expected = show(actual), show(expected)
		if type(actual) == "table" and type(expected) == "table" then
			local function list(t)
				local parts = {}
				for key, value in pairs(t) do
					parts[#parts + 1] = tostring(key) .. "=" .. show(value)
				end
				table.sort(parts)
				return "{" .. table.concat(parts, ", ") .. "}"
			end
			shown_actual, shown_expected = list(actual), list(expected)
		end
		error((what and what .. ": " or "") .. "expected " .. shown_expected .. ", got " .. shown_actual, 2)
	end
end

-- The text contains the part (plain text).
function check.contains(text, part, what)
	if type(text) ~= "string" or not text:find(part, 1, true) then
		error((what and what .. ": " or "") .. show(text) .. " lacks " .. show(part), 2)
	end
end

-- fn must raise exactly expected, after the position of the calling line if there is one.
function check.raises_exactly(expected, fn, ...)
	local ok, message = pcall(fn, ...)
	if ok then
		error("should have raised: " .. show(expected), 2)
	end
	message = tostring(message)
	local bare = message:gsub("^[^\n]-:%d+: ", "", 1)
	if message ~= expected and bare ~= expected then
		error("raised " .. show(message) .. ", expected " .. show(expected), 2)
	end
	return message
end

local function near_number(actual, expected, tolerance)
	if type(actual) ~= "number" then
		return false
	end
	if expected ~= expected then
		return actual ~= actual
	end
	if expected == math.huge or expected == -math.huge then
		return actual == expected
	end
	return math.abs(actual - expected) <= tolerance * math.max(1, math.abs(expected))
end

-- actual is within tolerance (relative above 1, absolute below; default 1e-6) of expected: numbers,
-- or for a table of expected values each field of actual (a table or an object with attributes).
function check.near(actual, expected, what, tolerance)
	tolerance = tolerance or 1e-6
	local same
	if type(expected) == "table" then
		same = actual ~= nil
		for key, value in pairs(expected) do
			same = same and near_number(actual[key], value, tolerance)
		end
	else
		same = near_number(actual, expected, tolerance)
	end
	if not same then
		local shown = show(actual)
		if type(expected) == "table" and actual ~= nil then
			local parts, wanted = {}, {}
			for key, value in pairs(expected) do
				parts[#parts + 1] = tostring(key) .. "=" .. tostring(actual[key])
				wanted[#wanted + 1] = tostring(key) .. "=" .. tostring(value)
			end
			table.sort(parts)
			table.sort(wanted)
			shown = "{" .. table.concat(parts, ", ") .. "}"
			expected = "{" .. table.concat(wanted, ", ") .. "}"
		end
		error((what and what .. ": " or "") .. "expected near " .. tostring(expected) .. ", got " .. shown, 2)
	end
end

-- Runs fn(case) for each case of the list; a failure names the case's position (or its field
-- `name`) before the reason.
function check.cases(list, fn)
	for index, case in ipairs(list) do
		local ok, message = pcall(fn, case)
		if not ok then
			local label = type(case) == "table" and case.name or ("case " .. index)
			error(tostring(label) .. ": " .. tostring(message), 2)
		end
	end
end

-- The binding's error for a call that matches no overload of the Lua symbol, listing the
-- prototypes in order.
function check.overload_error(symbol, prototypes)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n    " ..
		table.concat(prototypes, "\n    ") .. "\n"
end

return check
