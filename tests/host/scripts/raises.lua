local function inner()
	error("raised on purpose")
end
inner()
