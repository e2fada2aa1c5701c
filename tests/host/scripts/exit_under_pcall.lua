print("before")
for _ = 1, 3 do
	pcall(os.exit, 7)
end
print("after")
