#include "engine/foundation/critical_section.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"

#include <mutex>
#include <utility>

namespace vx::gpu {
namespace {

// One LoadTexture at a time, so that one path is never looked up, made and queued twice.
critical_section loader_lock;

constexpr int any_worker = 0xFF;

bool FileExists(const char *path) {
	io::Filesystem *filesystem = GetFilesystem();
	return path && filesystem && filesystem->Exists(string(path));
}

// A step of a loading chain, run by the task system (at once on this thread without one).
template <class F> void QueueStep(F step, int affinity, int priority) {
	struct Step : stored_call_rval<void> {
		F f;
		explicit Step(F f) : f(std::move(f)) {}
		void Run() override { detail::complete_with(future, f); }
	};
	Step *call = new Step(std::move(step));
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		shared_ptr<stored_call> held(call);
		call->Run();
		return;
	}
	tasks->queue_call(call, affinity == any_worker ? int(any_task_worker) : affinity, priority);
}

// Picture files are read by the codecs of the process's registry.
bool LoadPicture(Picture &, const string &) {
	// The registry takes codecs but cannot read through them yet: no codec reads any file.
	return false;
}

void LoadTextureFromPicture(shared_ptr<Renderer> renderer, shared_ptr<Texture> texture, const string &path);

// The back end's own file formats first, on the rendering worker; then the picture codecs.
void LoadTextureSequence(shared_ptr<Renderer> renderer, shared_ptr<Texture> texture, const string &path) {
	if (renderer->LoadNativeTexture(texture, path.c_str())) {
		texture->SetReady();
		return;
	}
	QueueStep([renderer, texture, path] { LoadTextureFromPicture(renderer, texture, path); }, any_worker, 255);
}

void LoadTextureFromPicture(shared_ptr<Renderer> renderer, shared_ptr<Texture> texture, const string &path) {
	shared_ptr<Picture> picture(new Picture);
	if (!LoadPicture(*picture, path)) {
		error(format("Cannot load texture '%1'").arg(path).c_str());
		texture->SetFailed();
		return;
	}
	if (picture->GetFormat() != Picture::RGBA8 && !picture->Convert(Picture::RGBA8)) {
		error(format("Cannot load texture '%1'").arg(path).c_str());
		texture->SetFailed();
		return;
	}
	QueueStep([renderer, texture, picture] {
		// A texture GL refuses is not left waiting.
		if (!renderer->CreateTexture(texture, *picture, Texture::IsShaderResource, true))
			texture->SetFailed();
	}, renderer->GetWorkerAffinity(), 255);
}

} // namespace

shared_ptr<Texture> Renderer::LoadTexture(const char *path, bool cache) {
	std::lock_guard<critical_section> held(loader_lock);
	if (!FileExists(path))
		return nullptr;
	const string name(path);
	shared_ptr<Texture> texture;
	if (cache) {
		bool existed = false;
		{
			std::lock_guard<critical_section> cache_held(texture_cache.GetLock());
			texture = static_cast<Texture *>(texture_cache.GetOrCreate(
			    name, existed, [this](const string &n) -> Resource * { return NewTexture(n.c_str()); }));
		}
		if (existed)
			return texture;
	} else {
		texture = NewTexture(path);
	}
	shared_ptr<Renderer> self(this);
	QueueStep([self, texture, name] { LoadTextureSequence(self, texture, name); }, worker_affinity, 0);
	return texture;
}

shared_ptr<Shader> Renderer::LoadShader(const char *path, bool cache) {
	if (!FileExists(path))
		return nullptr;
	const string source = GetFilesystem()->FileToString(string(path));
	if (source.empty()) {
		error(format("Shader file not found '%1'").arg(path).c_str());
		return nullptr;
	}
	return LoadShader(path, source.c_str(), cache);
}

uint32_t Renderer::PurgeCache() {
	uint32_t dropped = 0;
	for (ResourceCache *cache : {&texture_cache, &shader_cache}) {
		std::lock_guard<critical_section> held(cache->GetLock());
		dropped += cache->Purge();
	}
	return dropped;
}

void Renderer::RefreshCacheEntry(const char *name) {
	if (!name)
		return;
	const string key(name);
	shared_ptr<Texture> texture;
	{
		std::lock_guard<critical_section> held(texture_cache.GetLock());
		texture = static_cast<Texture *>(texture_cache.Find(key));
	}
	if (texture) {
		FreeTexture(texture);
		LoadTextureSequence(shared_ptr<Renderer>(this), texture, key);
		return;
	}
	shared_ptr<Shader> shader;
	{
		std::lock_guard<critical_section> held(shader_cache.GetLock());
		shader = static_cast<Shader *>(shader_cache.Find(key));
	}
	if (!shader)
		return;
	// Compiling the file again into the same shader belongs to the shader language.
	FreeShader(shader);
}

} // namespace vx::gpu
