-- A ground made by AddPhysicPlane holds what is dropped on it, with task workers.
require("plus.support.physics_ground")(true)
