-- Prints what the host gave the script, on one line.
local words = { tostring(sys.argc) }
for i = 1, sys.argc do
	words[#words + 1] = sys.argv[i]
end
print(table.concat(words, " "))
