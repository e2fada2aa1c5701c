-- A logic script of a scene: ends the run with code 7 at its third update.
updates = 0
function Update(dt)
	updates = updates + 1
	if updates == 3 then
		print("the scene script exits")
		os.exit(7)
	end
end
