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

return check
