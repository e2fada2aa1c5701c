-- The floor plan of the navigation tests as a core geometry: a 20 x 20 floor at y = 0 around the
-- origin and a closed wall from x = -10 to 4, z = -0.5 to 0.5, 2 high, every face pointing out.
-- Needs nothing but the module, so that a scene script can load it as text as well.
return function()
	local vertices, polygons = {}, {}
	local function add(corners)
		local polygon = {}
		for _, c in ipairs(corners) do
			vertices[#vertices + 1] = c
			polygon[#polygon + 1] = #vertices - 1
		end
		polygons[#polygons + 1] = polygon
	end
	local function floor(x0, z0, x1, z1, y)
		add({ { x0, y, z0 }, { x0, y, z1 }, { x1, y, z1 }, { x1, y, z0 } })
	end
	local function ceiling(x0, z0, x1, z1, y)
		add({ { x1, y, z0 }, { x1, y, z1 }, { x0, y, z1 }, { x0, y, z0 } })
	end
	local function box(n, x)
		floor(n[1], n[3], x[1], x[3], x[2])
		ceiling(n[1], n[3], x[1], x[3], n[2])
		add({ { x[1], n[2], n[3] }, { x[1], x[2], n[3] }, { x[1], x[2], x[3] }, { x[1], n[2], x[3] } })
		add({ { n[1], n[2], x[3] }, { n[1], x[2], x[3] }, { n[1], x[2], n[3] }, { n[1], n[2], n[3] } })
		add({ { n[1], n[2], x[3] }, { x[1], n[2], x[3] }, { x[1], x[2], x[3] }, { n[1], x[2], x[3] } })
		add({ { n[1], x[2], n[3] }, { x[1], x[2], n[3] }, { x[1], n[2], n[3] }, { n[1], n[2], n[3] } })
	end
	floor(-10, -10, 10, 10, 0)
	box({ -10, 0, -0.5 }, { 4, 2, 0.5 })

	local g = vx.CoreGeometry()
	g:AllocateVertex(#vertices)
	for i, v in ipairs(vertices) do
		g:SetVertex(i - 1, v[1], v[2], v[3])
	end
	g:AllocatePolygon(#polygons)
	for i, p in ipairs(polygons) do
		g:SetPolygon(i - 1, #p, 0)
	end
	g:AllocatePolygonBinding()
	for i, p in ipairs(polygons) do
		g:SetPolygonBinding(i - 1, p)
	end
	return g
end
