#include "engine/foundation/critical_section.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/call_task.h"

#include <mutex>
#include <optional>
#include <utility>

namespace vx::gpu {
namespace {

// One LoadTexture at a time, so that one path is never looked up, made and queued twice.
critical_section loader_lock;

constexpr int any_worker = 0xFF;

// Every loading step queued on the task system counts here until it has run: each holds its
// renderer, so a closed renderer that its users let go of is gone once the set has completed.
task_set &QueuedSteps() {
	static task_set *steps = [] {
		auto *set = new task_set;
		set->add_ref();
		return set;
	}();
	return *steps;
}

bool FileExists(const char *path) {
	io::Filesystem *filesystem = GetFilesystem();
	return path && filesystem && filesystem->Exists(string(path));
}

// A step of a loading chain, run by the task system (at once on this thread without one).
// What the step holds (the renderer among it) goes before the task counts as done, so that whoever
// waits for all tasks sees it gone.
template <class F> void QueueStep(F step, int affinity, int priority) {
	QueueCall(std::move(step), Renderer::ToTaskAffinity(uint8_t(affinity)), priority, &QueuedSteps());
}

// Picture files are read by the codecs of the process's registry.
bool LoadPicture(Picture &picture, const string &path) {
	PictureIO *codecs = GetPictureIO();
	return codecs && codecs->Load(picture, path.text());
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
	QueueStep(
	    [renderer, texture, picture] {
		    // A texture GL refuses is not left waiting.
		    if (!renderer->CreateTexture(texture, *picture, Texture::IsShaderResource, true))
			    texture->SetFailed();
	    },
	    renderer->GetWorkerAffinity(), 255);
}

// The cache's object of that name, made by make when missing (existed tells which), or without the
// cache a new object of its own.
template <class T, class Make>
shared_ptr<T> FindOrMake(ResourceCache &cache, bool use_cache, const string &name, bool &existed, Make make) {
	existed = false;
	if (!use_cache)
		return shared_ptr<T>(make(name));
	std::lock_guard<critical_section> held(cache.GetLock());
	return static_cast<T *>(
	    cache.GetOrCreate(name, existed, [&make](const string &n) -> Resource * { return make(n); }));
}

// Parses the source on any worker; the back end converts and compiles what parsed.
void LoadShaderSequence(shared_ptr<Renderer> renderer, shared_ptr<Shader> shader, const string &name,
                        const string &source) {
	shared_ptr<core::Shader> program(new core::Shader);
	program->name = name;
	if (!program->Parse(source.c_str())) {
		shader->SetFailed();
		return;
	}
	renderer->CreateShader(shader, program);
}

// The textures that texture variables declare as their default.
void LoadDefaultTextures(Renderer &renderer, Shader &shader) {
	const core::ShaderVariableTable *table = shader.variables.get();
	if (!table)
		return;
	for (uint32_t i = 0; i < table->variables.size() && i < shader.values.size(); ++i) {
		const core::ShaderVariable *variable = table->variables[i];
		if (core::IsTextureShaderType(variable->type) && variable->value && !variable->value->GetPath().empty())
			shader.values[i].texture = renderer.LoadTexture(variable->value->GetPath().c_str(), true);
	}
}

} // namespace

shared_ptr<Texture> Renderer::LoadTexture(const char *path, bool cache) {
	// A texture the cache holds is answered without touching its file again: drawing by path every
	// frame costs a lookup, not a file opened and closed. Purging the cache lets a path load anew.
	if (cache && path) {
		std::lock_guard<critical_section> held(texture_cache.GetLock());
		if (Resource *found = texture_cache.Find(string(path)))
			return shared_ptr<Texture>(static_cast<Texture *>(found));
	}
	std::lock_guard<critical_section> held(loader_lock);
	if (!FileExists(path))
		return nullptr;
	const string name(path);
	bool existed = false;
	shared_ptr<Texture> texture = FindOrMake<Texture>(texture_cache, cache, name, existed,
	                                                  [this](const string &n) { return NewTexture(n.c_str()); });
	if (existed)
		return texture;
	shared_ptr<Renderer> self(this);
	QueueStep([self, texture, name] { LoadTextureSequence(self, texture, name); }, GetWorkerAffinity(), 0);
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

shared_ptr<Shader> Renderer::LoadShader(const char *name, const char *source, bool cache) {
	if (!name || !source)
		return nullptr;
	const string key(name);
	bool existed = false;
	shared_ptr<Shader> shader =
	    FindOrMake<Shader>(shader_cache, cache, key, existed, [this](const string &n) { return NewShader(n); });
	if (existed)
		return shader;
	shared_ptr<Renderer> self(this);
	const string text(source);
	QueueStep([self, shader, key, text] { LoadShaderSequence(self, shader, key, text); }, any_worker, 0);
	return shader;
}

void Renderer::CreateShader(Shader *shader, const shared_ptr<core::Shader> &program) {
	if (!shader || !program)
		return;
	debug(format("CreateShader(%1) (%2)").arg(program->name).arg(static_cast<const void *>(shader)).c_str());
	string vertex, pixel;
	if (!GetShaderCompiler() || !ConvertShader(*program, vertex, pixel)) {
		shader->SetFailed();
		return;
	}
	// One step frees the previous program and compiles the new one, so the two cannot swap.
	shared_ptr<Renderer> self(this);
	shared_ptr<Shader> held(shader);
	QueueStep(
	    [self, held, program, vertex, pixel] {
		    self->FreeShader(held);
		    IShaderCompiler *compiler = self->GetShaderCompiler();
		    if (!compiler || !compiler->Compile(held, program->variables, vertex.c_str(), pixel.c_str())) {
			    held->SetFailed();
			    return;
		    }
		    LoadDefaultTextures(*self, *held);
		    held->SetReady();
	    },
	    GetWorkerAffinity(), 255);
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
	FreeShader(shader);
	io::Filesystem *filesystem = GetFilesystem();
	const string source = filesystem ? filesystem->FileToString(key) : string();
	if (!source.empty())
		LoadShaderSequence(shared_ptr<Renderer>(this), shader, key, source);
}

bool WaitForClosedRendererToGo() {
	Renderer *renderer = GetRenderer();
	if (!renderer)
		return true;
	if (renderer->IsOpen())
		return false;
	// The steps run meanwhile when this thread is the one that would run them.
	if (task_system *tasks = GetTaskSystem())
		tasks->wait(&QueuedSteps());
	return GetRenderer() == nullptr;
}

void WaitForQueuedLoads() {
	if (task_system *tasks = GetTaskSystem())
		tasks->wait(&QueuedSteps());
}

} // namespace vx::gpu
