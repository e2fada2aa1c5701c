-- A ground made by AddPhysicPlane holds what is dropped on it, without task workers.
require("plus.support.physics_ground")(false)
