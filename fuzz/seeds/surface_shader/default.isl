// The surface of materials that name none: the template's defaults, a white diffuse surface
// without specular or constant light, opaque. Written for shader profile 1 only.
variant {}
