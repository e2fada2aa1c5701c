/*
 * Turns a shader file name into a SurfaceShader: the cache is asked first, then the file is
 * parsed, then a surface is made and given its programs from the parsed shader. A null or empty
 * path gives null without an error. A missing or unparsable file gives null before an entry is
 * made, so a later call tries the file again.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/render_system/render_system.h"

#include <mutex>

namespace vx::render {

shared_ptr<SurfaceShader> RenderSystem::LoadSurfaceShader(const char *path, bool use_cache) {
	if (!path || !*path)
		return nullptr;
	const string name(path);
	if (use_cache) {
		std::lock_guard<critical_section> held(surface_shader_cache.GetLock());
		if (gpu::Resource *found = surface_shader_cache.Find(name))
			return shared_ptr<SurfaceShader>(static_cast<SurfaceShader *>(found));
	}
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem || !filesystem->Exists(name)) {
		error(format("Surface shader '%1' not found").arg(name).c_str());
		return nullptr;
	}
	shared_ptr<core::Shader> parsed(new core::Shader);
	parsed->name = name;
	if (!parsed->Parse(filesystem->FileToString(name).c_str())) {
		error(format("Surface shader '%1' cannot be parsed").arg(name).c_str());
		return nullptr;
	}
	shared_ptr<SurfaceShader> surface;
	bool existed = false;
	if (use_cache) {
		// The lock was free while the file was read and parsed, so two threads may both get here
		// with the same name. GetOrCreate decides under the lock which one made the entry.
		std::lock_guard<critical_section> held(surface_shader_cache.GetLock());
		surface = static_cast<SurfaceShader *>(
		    surface_shader_cache.GetOrCreate(name, existed, [](const string &n) { return new SurfaceShader(n); }));
	} else {
		surface = new SurfaceShader(name);
	}
	// Another thread made it first: its preparation is under way.
	if (!existed)
		surface->Create(this, parsed.get());
	return surface;
}

} // namespace vx::render
