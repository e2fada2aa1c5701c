-- A POSIX-style command-line option parser for scripts. Load with
-- dofile('@core/lua/getopt_alt.lua'), then:
--
--   local options, operands = getopt(sys.argv, "vo:")
--
-- Each letter of the option string is an option; a letter followed by ':' takes an argument,
-- either attached ("-ofile") or as the next word ("-o file"). Flags may be grouped ("-vx").
-- Options end at "--" or at the first word that is not an option; a lone "-" is an operand.
-- options maps each letter seen to its argument, or to true for a flag; operands lists the
-- remaining words in order. On an unknown option or a missing argument the results are nil and
-- a message.
function getopt(args, option_string)
	local takes_argument = {}
	for letter, colon in option_string:gmatch("(%w)(:?)") do
		takes_argument[letter] = colon == ":"
	end

	local options, operands = {}, {}
	local i = 1
	while i <= #args do
		local word = args[i]
		if word == "--" then
			i = i + 1
			break
		end
		if word:sub(1, 1) ~= "-" or word == "-" then
			break
		end
		local position = 2
		while position <= #word do
			local letter = word:sub(position, position)
			local argument_needed = takes_argument[letter]
			if argument_needed == nil then
				return nil, "unknown option -" .. letter
			end
			if argument_needed then
				local attached = word:sub(position + 1)
				if attached ~= "" then
					options[letter] = attached
				elseif args[i + 1] ~= nil then
					i = i + 1
					options[letter] = args[i]
				else
					return nil, "option -" .. letter .. " requires an argument"
				end
				break
			end
			options[letter] = true
			position = position + 1
		end
		i = i + 1
	end
	for j = i, #args do
		operands[#operands + 1] = args[j]
	end
	return options, operands
end
