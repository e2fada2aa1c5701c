// The three resource caches and their load tasks. Each resource is found by its exact name; a load
// hands out the cached resource or a new NotReady one and queues the task that fills it.
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/typed_document_file.h"
#include "engine/io/filesystem.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/call_task.h"

#include <mutex>
#include <type_traits>
#include <utility>

namespace vx::render {
namespace {

// A load: the step runs once on a worker, and what it holds goes with it.
template <class F> void QueueLoad(F step) { QueueCall(std::move(step)); }

// Passed to the caches as the factory for a missing entry. Geometry is built from a C string and
// the other resources from a string; if constexpr drops the branch that does not apply, so each
// type needs only its own constructor.
template <class T> T *MakeResource(const string &name) {
	if constexpr (std::is_same_v<T, Geometry>)
		return new Geometry(name.c_str());
	else
		return new T(name);
}

// The cache's entry of that name, or a new one appended; outside the cache (a new resource each
// time) without use_cache or a name. existed tells which.
template <class T>
shared_ptr<T> GetOrCreate(gpu::ResourceCache &cache, const char *name, bool use_cache, bool &existed) {
	existed = false;
	// existed stays false on this path, so each such call makes a separate resource and its caller
	// starts a separate load, even for a name the cache already holds.
	if (!name || !*name || !use_cache)
		return shared_ptr<T>(MakeResource<T>(string(name)));
	// Held over both the look-up and the taking of the reference. Two threads asking for the same
	// name thus get the same resource, and only the one that added it sees existed as false and
	// queues the load.
	std::lock_guard<critical_section> held(cache.GetLock());
	return shared_ptr<T>(static_cast<T *>(cache.GetOrCreate(string(name), existed, MakeResource<T>)));
}

// The entry of that name with a reference taken under the cache's lock, so that a purge on another
// thread cannot drop it first.
template <class T> shared_ptr<T> FindHeld(gpu::ResourceCache &cache, const char *name) {
	if (!name)
		return nullptr;
	std::lock_guard<critical_section> held(cache.GetLock());
	return shared_ptr<T>(static_cast<T *>(cache.Find(string(name))));
}

// Returns a snapshot: the caller can walk it without the lock, and each element holds its own
// reference. One lock spans the count and the indexing, so no entry can go away between GetCount
// and GetAt.
template <class T> std::vector<shared_ptr<T>> CopyContent(gpu::ResourceCache &cache) {
	std::lock_guard<critical_section> held(cache.GetLock());
	std::vector<shared_ptr<T>> content;
	content.reserve(cache.GetCount());
	for (uint32_t i = 0; i < cache.GetCount(); ++i)
		content.emplace_back(static_cast<T *>(cache.GetAt(i)));
	return content;
}

// Reads a core object of the registered type from the file at path, or from source text when
// given; null when it cannot be read.
template <class Core> shared_ptr<Core> ReadCoreObject(const string &name, const char *source) {
	shared_ptr<Core> object(new Core);
	object->SetName(name.c_str());
	const Type *type = GetTypeRegistry().GetType(TypeNameOf<Core>());
	// A null source means that name is a path to read; otherwise name is only a label and the text
	// is parsed. The object is handed out only after a successful read, so callers never see a
	// partly filled one.
	const bool read = source ? LoadTypedDocumentFromString(source, object.get(), type)
	                         : LoadTypedDocument(name.c_str(), object.get(), type);
	return read ? object : nullptr;
}

// Runs on a worker for a queued load, and directly on the calling thread for RefreshCacheEntry. A
// failed read ends in SetFailed, so that the geometry does not stay NotReady for those waiting on
// it. The core object is only an intermediate; this function drops its reference on return.
void LoadGeometryBody(RenderSystem *system, Geometry *geometry, const string &name, const char *source) {
	if (shared_ptr<core::Geometry> core = ReadCoreObject<core::Geometry>(name, source)) {
		geometry->Create(system, core.get());
		return;
	}
	error(format(source ? "Failed to load core geometry '%1' from string" : "Failed to load core geometry '%1'")
	          .arg(name)
	          .c_str());
	geometry->SetFailed();
}

void LoadMaterialBody(RenderSystem *system, Material *material, const string &name, const char *source) {
	if (shared_ptr<core::Material> core = ReadCoreObject<core::Material>(name, source)) {
		material->Create(system, core.get());
		return;
	}
	error(format("Failed to load core material '%1'").arg(name).c_str());
	material->SetFailed();
}

// Takes the text and never a path, since both callers have read the file by then. The name is set
// before parsing and also identifies the shader in the error line.
void LoadSurfaceShaderBody(RenderSystem *system, SurfaceShader *surface, const string &name, const string &source) {
	shared_ptr<core::Shader> shader(new core::Shader);
	shader->name = name;
	if (shader->Parse(source.text())) {
		surface->Create(system, shader.get());
		return;
	}
	error(format("Failed to load surface shader '%1'").arg(name).c_str());
	surface->SetFailed();
}

bool FileExists(const char *path) {
	io::Filesystem *filesystem = GetFilesystem();
	// A null path or a missing filesystem counts as no file. LoadSurfaceShader relies on this when
	// it uses GetFilesystem() without testing it again.
	return path && filesystem && filesystem->Exists(string(path));
}

} // namespace

sGeometry RenderSystem::LoadGeometry(const char *path, bool use_cache) {
	std::lock_guard<critical_section> loading(load_lock);
	// Tested before the cache is touched, so a wrong path leaves no entry behind. It also means
	// the file must exist even when the name is already cached.
	if (!FileExists(path))
		return nullptr;
	bool existed = false;
	sGeometry geometry = GetOrCreate<Geometry>(geometry_cache, path, use_cache, existed);
	// An entry that existed has been filled or queued by whoever added it, so it is returned as it
	// is, perhaps still NotReady. The task captures references to the system and the geometry and
	// a copy of the path, none of which depend on the caller staying around.
	if (!existed)
		QueueLoad([system = shared_ptr<RenderSystem>(this), geometry, path = string(path)] {
			LoadGeometryBody(system.get(), geometry.get(), path, nullptr);
		});
	return geometry;
}

// The format argument is ignored. The name alone decides: when it is already cached, the source
// passed now is not read and the existing geometry comes back.
sGeometry RenderSystem::LoadGeometry(const char *name, const char *source, DocumentFormat, bool use_cache) {
	std::lock_guard<critical_section> loading(load_lock);
	bool existed = false;
	sGeometry geometry = GetOrCreate<Geometry>(geometry_cache, name, use_cache, existed);
	if (!existed)
		QueueLoad([system = shared_ptr<RenderSystem>(this), geometry, name = string(name), source = string(source)] {
			LoadGeometryBody(system.get(), geometry.get(), name, source.text());
		});
	return geometry;
}

shared_ptr<Material> RenderSystem::LoadMaterial(const char *path, bool use_cache) {
	if (!FileExists(path))
		return nullptr;
	bool existed = false;
	shared_ptr<Material> material = GetOrCreate<Material>(material_cache, path, use_cache, existed);
	if (!existed)
		QueueLoad([system = shared_ptr<RenderSystem>(this), material, path = string(path)] {
			LoadMaterialBody(system.get(), material.get(), path, nullptr);
		});
	return material;
}

// As with geometry, the format has no effect and a cached name wins over new source text.
shared_ptr<Material> RenderSystem::LoadMaterial(const char *name, const char *source, DocumentFormat, bool use_cache) {
	std::lock_guard<critical_section> loading(load_lock);
	bool existed = false;
	shared_ptr<Material> material = GetOrCreate<Material>(material_cache, name, use_cache, existed);
	if (!existed)
		QueueLoad([system = shared_ptr<RenderSystem>(this), material, name = string(name), source = string(source)] {
			LoadMaterialBody(system.get(), material.get(), name, source.text());
		});
	return material;
}

shared_ptr<SurfaceShader> RenderSystem::LoadSurfaceShader(const char *path, bool use_cache) {
	if (!FileExists(path))
		return nullptr;
	// Read here on the caller, unlike geometry and material files, which their tasks read on a
	// worker. An empty text is treated as a missing file and ends the load before anything is
	// cached.
	const string source = GetFilesystem()->FileToString(string(path));
	if (source.empty()) {
		error(format("Surface shader file not found '%1'").arg(path).c_str());
		return nullptr;
	}
	// The path becomes the cache name, so loading the same path again finds this shader.
	return LoadSurfaceShader(path, source.c_str(), use_cache);
}

shared_ptr<SurfaceShader> RenderSystem::LoadSurfaceShader(const char *name, const char *source, bool use_cache) {
	if (!name || !source)
		return nullptr;
	bool existed = false;
	shared_ptr<SurfaceShader> surface = GetOrCreate<SurfaceShader>(surface_shader_cache, name, use_cache, existed);
	if (!existed)
		QueueLoad([system = shared_ptr<RenderSystem>(this), surface, name = string(name), source = string(source)] {
			LoadSurfaceShaderBody(system.get(), surface.get(), name, source);
		});
	return surface;
}

// Fills the resource on the calling thread instead of queueing a task. existed is not consulted: a
// cached geometry of the same name is created again in place, so everyone who holds it gets the
// new content.
sGeometry RenderSystem::CreateGeometry(core::Geometry *geometry, bool use_cache) {
	std::lock_guard<critical_section> loading(load_lock);
	if (!geometry)
		return nullptr;
	bool existed = false;
	sGeometry render_geometry = GetOrCreate<Geometry>(geometry_cache, geometry->GetName().c_str(), use_cache, existed);
	render_geometry->Create(this, geometry);
	return render_geometry;
}

// Like CreateGeometry, refills a cached material of the same name instead of making a second one.
shared_ptr<Material> RenderSystem::CreateMaterial(core::Material *material, bool use_cache) {
	if (!material)
		return nullptr;
	bool existed = false;
	shared_ptr<Material> render_material =
	    GetOrCreate<Material>(material_cache, material->GetName().c_str(), use_cache, existed);
	render_material->Create(this, material);
	return render_material;
}

// The bare pointer adds no reference, unlike FindHeld: it is good only as long as the cache or
// another holder keeps the geometry.
Geometry *RenderSystem::HasGeometry(const char *name) {
	return name ? static_cast<Geometry *>(geometry_cache.Find(string(name))) : nullptr;
}

Material *RenderSystem::HasMaterial(const char *name) {
	return name ? static_cast<Material *>(material_cache.Find(string(name))) : nullptr;
}

SurfaceShader *RenderSystem::HasSurfaceShader(const char *name) {
	return name ? static_cast<SurfaceShader *>(surface_shader_cache.Find(string(name))) : nullptr;
}

std::vector<sGeometry> RenderSystem::GetGeometryCacheContent() { return CopyContent<Geometry>(geometry_cache); }

std::vector<shared_ptr<Material>> RenderSystem::GetMaterialCacheContent() {
	return CopyContent<Material>(material_cache);
}

std::vector<shared_ptr<SurfaceShader>> RenderSystem::GetSurfaceShaderCacheContent() {
	return CopyContent<SurfaceShader>(surface_shader_cache);
}

uint32_t RenderSystem::PurgeCache() {
	uint32_t dropped = 0;
	// One cache is locked at a time, never two together. Materials come before surface shaders,
	// and a material holds a reference to its shader, so a material destroyed here has let go of
	// it before the shader cache's turn. Dropping 3, 2 and 1 entries returns 6.
	for (gpu::ResourceCache *cache : {&geometry_cache, &material_cache, &surface_shader_cache}) {
		std::lock_guard<critical_section> held(cache->GetLock());
		dropped += cache->Purge();
	}
	return dropped;
}

// Reloads in place, on the calling thread, so those who hold the resource keep the same object.
// The name is used as a file path, even for an entry first made from source text. The caches are
// tried in turn and the first hit ends the search: a name in both the geometry and the material
// cache refreshes the geometry only.
void RenderSystem::RefreshCacheEntry(const char *name) {
	if (!name)
		return;
	const string path(name);
	if (sGeometry geometry = FindHeld<Geometry>(geometry_cache, name)) {
		// The old content goes before the file is read, so a failed read leaves the geometry
		// marked failed and does not bring the old content back.
		geometry->Free();
		LoadGeometryBody(this, geometry.get(), path, nullptr);
		return;
	}
	if (shared_ptr<Material> material = FindHeld<Material>(material_cache, name)) {
		// The state changes first, so the material is not marked ready while its shader and values
		// are being cleared.
		material->SetNotReady();
		material->surface_shader.reset();
		material->values.clear();
		LoadMaterialBody(this, material.get(), path, nullptr);
		return;
	}
	if (shared_ptr<SurfaceShader> surface = FindHeld<SurfaceShader>(surface_shader_cache, name)) {
		// When Reset returns false, the file is not read and the refresh ends here.
		if (!surface->Reset())
			return;
		io::Filesystem *filesystem = GetFilesystem();
		const string source = filesystem ? filesystem->FileToString(path) : string();
		if (!source.empty())
			LoadSurfaceShaderBody(this, surface.get(), path, source);
	}
}

} // namespace vx::render
