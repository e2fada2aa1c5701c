-- A cube of side 2 around the origin as a core geometry (of side 2 * half when half is given):
-- eight corners, six quads facing out (clockwise seen from outside, the engine's front faces), one
-- material (the default one unless given), vertex normals computed.
return function(name, material, half)
	half = half or 1
	local g = vx.CoreGeometry()
	g:SetName(name)
	g:AllocateVertex(8)
	local corners = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
		{ -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } }
	for i, c in ipairs(corners) do
		g:SetVertex(i - 1, c[1] * half, c[2] * half, c[3] * half)
	end
	local faces = { { 3, 2, 1, 0 }, { 6, 7, 4, 5 }, { 7, 3, 0, 4 }, { 2, 6, 5, 1 }, { 7, 6, 2, 3 }, { 0, 1, 5, 4 } }
	g:AllocatePolygon(#faces)
	for i = 0, #faces - 1 do
		g:SetPolygon(i, 4, 0)
	end
	g:AllocatePolygonBinding()
	for i, f in ipairs(faces) do
		g:SetPolygonBinding(i - 1, f)
	end
	g:AllocateMaterialTable(1)
	g:SetMaterial(0, material or "@core/materials/default.mat")
	g:ComputeVertexNormal()
	return g
end
