-- Small math helpers for scripts. Load with dofile('@core/lua/math_common.lua'); the functions
-- become globals.

-- a at t = 0, b at t = 1; t outside 0 ... 1 goes on along the same line.
function Lerp(a, b, t)
	return a + (b - a) * t
end

-- Where v lies from a to b: 0 at a, 1 at b. 0 when the range is empty.
function InverseLerp(a, b, v)
	if a == b then
		return 0
	end
	return (v - a) / (b - a)
end

function Clamp(v, low, high)
	if v < low then
		return low
	elseif v > high then
		return high
	end
	return v
end

-- v moved from the range in_low ... in_high to the same place in out_low ... out_high.
function RangeAdjust(v, in_low, in_high, out_low, out_high)
	return Lerp(out_low, out_high, InverseLerp(in_low, in_high, v))
end

-- The same, kept inside the output range.
function RangeAdjustClamped(v, in_low, in_high, out_low, out_high)
	return Lerp(out_low, out_high, Clamp(InverseLerp(in_low, in_high, v), 0, 1))
end
