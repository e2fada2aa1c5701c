-- A cube of side 2 around the origin as a core geometry: eight corners, six quads facing out, one
-- material (the default one unless given), vertex normals computed. The quads turn counter-clockwise
-- seen from outside, unless clockwise is set: the winding the renderer draws as front faces.
return function(name, material, clockwise)
	local g = vx.CoreGeometry()
	g:SetName(name)
	g:AllocateVertex(8)
	local corners = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
		{ -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } }
	for i, c in ipairs(corners) do
		g:SetVertex(i - 1, c[1], c[2], c[3])
	end
	local faces = { { 0, 1, 2, 3 }, { 5, 4, 7, 6 }, { 4, 0, 3, 7 }, { 1, 5, 6, 2 }, { 3, 2, 6, 7 }, { 4, 5, 1, 0 } }
	g:AllocatePolygon(#faces)
	for i = 0, #faces - 1 do
		g:SetPolygon(i, 4, 0)
	end
	g:AllocatePolygonBinding()
	for i, f in ipairs(faces) do
		if clockwise then
			f = { f[4], f[3], f[2], f[1] }
		end
		g:SetPolygonBinding(i - 1, f)
	end
	g:AllocateMaterialTable(1)
	g:SetMaterial(0, material or "@core/materials/default.mat")
	g:ComputeVertexNormal()
	return g
end
