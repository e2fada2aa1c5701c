speed = 10 --> float
local x = 1 --> int
/* a = 1 --> int */ b = 2 --> vx::Vector3
// c = 3 --> int
title = 'a=b' --> string
