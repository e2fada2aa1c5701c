/*
 * Builds one GPU program per render pass, plain and instanced, from a parsed surface by wrapping
 * its code in a shared template with defines for the pass. Create claims the surface, decides
 * which passes the render system uses and queues a task for each; a task settles a skipped pass or
 * generates the source and starts its compilation. Two counters follow the work: pending decides
 * when the surface becomes Ready, unsettled when Create or Reset may start afresh.
 * PrepareMissingPasses adds passes that Create left out.
 */
#include "engine/render_system/surface_shader.h"

#include "engine/foundation/critical_section.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/io/filesystem.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/resource_ready.h"
#include "engine/task_system/call_task.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::render {

// Counts a pass of a surface shader down once its program has finished compiling.
struct SurfaceShaderCountDown : stored_call_rval<void> {
	explicit SurfaceShaderCountDown(SurfaceShader *surface) : surface(surface) {}
	void Run() override {
		// CountDown comes before Settle because a zero unsettled count lets Create or Reset go
		// ahead; the other way round, this count-down could fall on the next preparation's pending
		// count.
		detail::complete_with(future, [this] {
			surface->CountDown();
			surface->Settle();
		});
		surface = nullptr;
	}
	shared_ptr<SurfaceShader> surface;
};

namespace {

// Templates by path. Never destroyed: preparation tasks may still run while the process exits.
struct TemplateCache {
	critical_section lock;
	std::map<std::string, shared_ptr<core::Shader>> templates;
};

TemplateCache &Templates() {
	static auto *cache = new TemplateCache;
	return *cache;
}

string ReadText(const char *path) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem ? filesystem->FileToString(string(path)) : string();
}

// Texts are searched as views: the library's search is the fast one, and templates run to pages.
bool Contains(const string &text, std::string_view what) {
	return std::string_view(text.text()).find(what) != std::string_view::npos;
}

// Whether the text assigns the name: the name, one blank or tab, then "=".
bool Assigns(const string &text, std::string_view name) {
	const std::string with_space = std::string(name) + " =", with_tab = std::string(name) + "\t=";
	return Contains(text, with_space) || Contains(text, with_tab);
}

// The template's source with its first "%shader_code%" replaced by the surface's.
string WrapSurfaceCode(const string &frame, const string &code) {
	constexpr std::string_view placeholder = "%shader_code%";
	const std::string_view text(frame.text());
	// Only the first placeholder is filled; a frame without one is returned as it is, without the
	// surface's code. The frame "a %shader_code% b" and the code "x" give "a x b".
	const size_t at = text.find(placeholder);
	if (at == std::string_view::npos)
		return frame;
	std::string wrapped;
	wrapped.reserve(text.size() + code.size());
	wrapped.append(text.substr(0, at)).append(code.text()).append(text.substr(at + placeholder.size()));
	return string(wrapped.c_str());
}

bool IsLightPass(RenderPass::Shader pass) {
	return pass >= RenderPass::FS_PointLight && pass <= RenderPass::FS_SpotLightProjectionShadowMapping;
}
bool IsShadowMappingPass(RenderPass::Shader pass) {
	return pass == RenderPass::FS_PointLightShadowMapping || pass == RenderPass::FS_LinearLightShadowMapping ||
	       pass == RenderPass::FS_SpotLightShadowMapping || pass == RenderPass::FS_SpotLightProjectionShadowMapping;
}

// Whether the render system, as it is set now, draws nothing with the pass for a surface that is
// opaque or not. The deferred technique lights opaque surfaces from its geometry buffer, but draws
// the transparent and framebuffer-dependent passes and the simple graphic engine's geometry forward.
bool SkipsPass(const RenderSystem &system, RenderPass::Shader pass, bool opaque) {
	const RenderSystem::RenderTechnique technique = system.GetRenderTechnique();
	if (technique == RenderSystem::TechniqueDeferred && opaque && IsLightPass(pass))
		return true;
	if (technique == RenderSystem::TechniqueForward && pass == RenderPass::DS_GBufferMRT4)
		return true;
	const uint8_t capabilities = system.GetCapabilityFlags();
	if (!(capabilities & CapabilityShadowMaps) && (pass == RenderPass::Depth || IsShadowMappingPass(pass)))
		return true;
	if (!(capabilities & CapabilityOffscreen) &&
	    (pass == RenderPass::PP_NormalDepth || pass == RenderPass::PP_Velocity))
		return true;
	return false;
}

const char *PassDefine(RenderPass::Shader pass) {
	switch (pass) {
	case RenderPass::Depth: return "#define IS_DEPTH_PASS\n";
	case RenderPass::DS_GBufferMRT4: return "#define IS_DEFERRED_ATTRIBUTE_PASS\n";
	case RenderPass::FS_Constant: return "#define IS_FORWARD_CONSTANT_PASS\n";
	case RenderPass::PP_NormalDepth: return "#define IS_POSTPROCESS_NORMALDEPTH_PASS\n";
	case RenderPass::PP_Velocity: return "#define IS_POSTPROCESS_VELOCITY_PASS\n";
	case RenderPass::Picking: return "#define IS_PICKING_PASS\n";
	default: return nullptr;
	}
}

// Takes light passes only. Each comparison is against the last pass of a light model, so the enum
// has to list the point, then the linear, then the spot light passes.
const char *LightModelDefine(RenderPass::Shader pass) {
	if (pass <= RenderPass::FS_PointLightShadowMapping)
		return "#define POINT_LIGHT_MODEL\n";
	if (pass <= RenderPass::FS_LinearLightShadowMapping)
		return "#define LINEAR_LIGHT_MODEL\n";
	return "#define SPOT_LIGHT_MODEL\n";
}

// The preparation of one pass; a skipped pass only counts down.
void PreparePass(RenderSystem *system, const core::Shader *shader, SurfaceShader *surface, RenderPass::Shader pass,
                 bool instanced, bool skip) {
	if (skip)
		SkipSurfaceShaderPass(surface);
	else
		PrepareSurfaceShaderPass(system, shader, surface, pass, instanced);
}

// Runs the preparation of one pass as a task of its own, which holds what it reads and writes.
void QueuePreparation(RenderSystem *system, const core::Shader *shader, SurfaceShader *surface, RenderPass::Shader pass,
                      bool instanced, bool skip) {
	task_system *tasks = GetTaskSystem();
	// The captured references keep the system, the shader and the surface alive until the task has
	// run. The const_cast only lets the shader be reference-counted: the preparation reads it and
	// completes a clone.
	task *prepare = tasks ? MakeTask([system = shared_ptr<RenderSystem>(system),
	                                  shader = shared_ptr<core::Shader>(const_cast<core::Shader *>(shader)),
	                                  surface = shared_ptr<SurfaceShader>(surface), pass, instanced, skip] {
		PreparePass(system.get(), shader.get(), surface.get(), pass, instanced, skip);
	})
	                      : nullptr;
	// Without a task the pass is prepared on the calling thread before this returns, so callers
	// must not hold preparation_lock, which the last CountDown takes.
	if (!prepare) {
		PreparePass(system, shader, surface, pass, instanced, skip);
		return;
	}
	tasks->queue(prepare, nullptr, any_task_worker, default_task_priority);
}

} // namespace

const core::Shader &GetSurfaceTemplate(const char *path) {
	TemplateCache &cache = Templates();
	// The lock stays held while the template is read and parsed, so a second task asking for the
	// same path waits and finds it finished. The returned reference outlives the lock because
	// entries are not removed or replaced.
	std::lock_guard<critical_section> held(cache.lock);
	shared_ptr<core::Shader> &entry = cache.templates[path];
	if (!entry) {
		// Kept even when the text does not parse: a broken template is not read again.
		entry = new core::Shader;
		entry->name = path;
		const string text = ReadText(path);
		entry->Parse(text.text());
	}
	return *entry;
}

bool GenerateSurfaceShaderPassSource(core::ShaderVariant &variant, RenderPass::Shader pass, uint16_t flags,
                                     uint8_t draw_state, float alpha_threshold, bool instanced) {
	// These refer into the variant, whose sources are replaced only in the loop at the end, so the
	// searches below see the surface's own code and not the template's.
	const string &vertex = variant.source[core::ShaderVertexStage];
	const string &pixel = variant.source[core::ShaderPixelStage];
	string defines;
	if (Assigns(vertex, "%position%"))
		defines += "#define VERTEX_SHADER_WRITES_TO_POSITION\n";
	if (Contains(pixel, "vPixelPos"))
		defines += "#define PIXEL_SHADER_REQUIRES_VPIXELPOS\n";
	if (pass == RenderPass::DS_GBufferMRT4 || (pass >= RenderPass::FS_PointLight && pass <= RenderPass::PP_Velocity) ||
	    Contains(pixel, "vPixelNormal"))
		defines += "#define PIXEL_SHADER_REQUIRES_VPIXELNORMAL\n";
	if (Assigns(vertex, "%normal%"))
		defines += "#define VERTEX_SHADER_WRITES_TO_NORMAL\n";
	if (Assigns(pixel, "%normal%"))
		defines += "#define PIXEL_SHADER_WRITES_TO_NORMAL\n";
	if (draw_state & SurfaceShader::AlphaTest) {
		char threshold[48];
		// Four decimals are written: a threshold of 128/255 becomes 0.5020.
		std::snprintf(threshold, sizeof(threshold), "#define ALPHA_TEST_THRESHOLD %.4f\n", alpha_threshold);
		defines += threshold;
	}
	if (flags & core::Shader::Skinned)
		defines += "#define USE_SKINNING\n";
	if (flags & core::Shader::Terrain)
		defines += "#define IS_TERRAIN\n";

	string common = ReadText("@core/shaders/common.i");
	common += "\n";
	variant.global[core::ShaderVertexStage] += common;
	variant.global[core::ShaderPixelStage] += common;

	if (instanced)
		defines += "#define USE_HW_INSTANCING\n";
	if (const char *define = PassDefine(pass)) {
		defines += define;
	} else if (IsLightPass(pass)) {
		defines += "#define IS_FORWARD_LIGHT_CONTRIBUTION_PASS\n";
		string model = ReadText("@core/shaders/default_light_model.i");
		model += "\n";
		variant.global[core::ShaderPixelStage] += model;
		defines += LightModelDefine(pass);
		if (IsShadowMappingPass(pass)) {
			defines += "#define LIGHT_CAST_SHADOW\n";
			string shadow = ReadText("@core/shaders/shadow_common.i");
			shadow += "\n";
			variant.global[core::ShaderPixelStage] += shadow;
		}
		if (pass == RenderPass::FS_SpotLightProjection || pass == RenderPass::FS_SpotLightProjectionShadowMapping)
			defines += "#define USE_PROJECTION_MAP\n";
	}
	defines += "\n";

	const core::Shader &surface_template = GetSurfaceTemplate(kSurfaceTemplatePath);
	// A template without a variant adds nothing around the surface code.
	const core::ShaderVariant *frame = surface_template.variants.empty() ? nullptr : surface_template.variants[0];
	if (frame)
		variant.ImportVariables(*frame);
	for (uint32_t stage = 0; stage < core::ShaderStageCount; ++stage) {
		// The defines go in front so that all the text after them can test them, even those added
		// after a text was read, such as LIGHT_CAST_SHADOW. The order is defines, the surface's
		// own globals, the includes, then the template's globals.
		string global = defines;
		global += variant.global[stage];
		if (frame)
			global += frame->global[stage];
		variant.global[stage] = global;
		if (!frame)
			continue;
		variant.source[stage] = WrapSurfaceCode(frame->source[stage], variant.source[stage]);
	}
	return true;
}

// The program slot is left untouched. The pass still counts down, because Create counts skipped
// passes among the pending ones.
void SkipSurfaceShaderPass(SurfaceShader *surface) {
	surface->CountDown();
	surface->Settle();
}

void PrepareSurfaceShaderPass(RenderSystem *system, const core::Shader *shader, SurfaceShader *surface,
                              RenderPass::Shader pass, bool instanced) {
	gpu::Renderer *renderer = system->GetRenderer();
	if (shader->variants.empty() || !renderer) {
		if (!renderer)
			error(format("Surface shader '%1' needs a renderer").arg(shader->name).c_str());
		// A failed pass does not count down: pending stays above zero, so the passes that do
		// compile cannot make the surface Ready. It still settles, or later calls to Create and
		// Reset would be refused.
		surface->SetFailed();
		surface->Settle();
		return;
	}
	shared_ptr<core::Shader> program(new core::Shader);
	// The tasks of a surface share its parsed shader and may run at the same time, so each
	// completes a copy of its own.
	shader->CloneVariant(*program, 0);
	string name = shader->name;
	name += "_";
	name += RenderPass::GetShaderSuffix(pass);
	if (instanced)
		name += "_instanced";
	program->name = name;
	// The low byte of the surface word holds the flags and the next byte the draw state: 0x5002
	// gives flags 0x02 and draw state 0x50, which is CastShadow and AlphaTest. The threshold is
	// scaled so that 255 becomes 1.
	GenerateSurfaceShaderPassSource(*program->variants[0], pass, shader->surface & 0xFFu, uint8_t(shader->surface >> 8),
	                                float(shader->alpha_threshold) * (1.0f / 255.0f), instanced);
	shared_ptr<gpu::Shader> compiled(renderer->NewShader(name));
	surface->programs[instanced ? 1 : 0][pass] = compiled;
	// Registered before the creation is requested, so the count-down is in place when the
	// compilation ends.
	gpu::RunWhenResourceReady(compiled, new SurfaceShaderCountDown(surface));
	renderer->CreateShader(compiled, program);
}

bool SurfaceShader::Create(RenderSystem *system, const core::Shader *shader) {
	if (!system || !shader)
		return false;
	const bool terrain = (shader->surface & core::Shader::Terrain) != 0;
	// Skipped passes are included, since each still gets a task that settles it. A terrain gets no
	// instanced programs and so half the tasks.
	const uint32_t tasks = terrain ? RenderPass::ShaderCount : 2 * RenderPass::ShaderCount;
	uint32_t idle = 0;
	// The exchange tests and claims in one step: of two threads calling Create together, only one
	// finds zero. Taking the full count up front keeps a quick task from bringing it to zero while
	// others are still to be queued.
	if (!unsettled.compare_exchange_strong(idle, tasks)) {
		error(format("Surface shader '%1' is still being prepared").arg(GetName()).c_str());
		return false;
	}
	debug(format("Create surface shader '%1'").arg(shader->name).c_str());
	bool skips[2][RenderPass::ShaderCount];
	{
		std::lock_guard<critical_section> held(preparation_lock);
		source = const_cast<core::Shader *>(shader);
		variables = shader->variables;
		draw_state = uint8_t(shader->surface >> 8);
		this->terrain = terrain;
		// GetPass reads draw_state, so this has to follow its assignment.
		const bool opaque = GetPass(IRenderable::ContextDefault) == RenderPass::Opaque;
		for (uint32_t instanced = 0; instanced < 2; ++instanced) {
			prepared[instanced] = 0;
			for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass) {
				skips[instanced][pass] = SkipsPass(*system, RenderPass::Shader(pass), opaque);
				// A bit left clear is how PrepareMissingPasses later finds the slot. One 32-bit
				// word per row limits ShaderCount to 32.
				if (!skips[instanced][pass] && !(instanced && terrain))
					prepared[instanced] |= 1u << pass;
			}
		}
		// Stored rather than added, because a preparation with failed passes leaves pending above
		// zero.
		pending.store(uint8_t(tasks));
	}
	// Uses the decisions taken under the lock instead of asking again, so the tasks match the
	// prepared bits even if the render system's settings change meanwhile.
	for (uint32_t instanced = 0; instanced < (terrain ? 1u : 2u); ++instanced)
		for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass)
			QueuePreparation(system, shader, this, RenderPass::Shader(pass), instanced != 0, skips[instanced][pass]);
	return true;
}

void SurfaceShader::PrepareMissingPasses(RenderSystem *system) {
	if (!system)
		return;
	shared_ptr<core::Shader> shader;
	std::vector<std::pair<RenderPass::Shader, bool>> missing;
	{
		std::lock_guard<critical_section> held(preparation_lock);
		// A surface never created, reset or failed has nothing to prepare from.
		if (!source || IsFailed())
			return;
		// An opaque surface created under the deferred technique has the bits of its light passes
		// clear; after a switch to forward they count as missing, while its geometry buffer
		// program stays prepared.
		const bool opaque = GetPass(IRenderable::ContextDefault) == RenderPass::Opaque;
		for (uint32_t instanced = 0; instanced < (terrain ? 1u : 2u); ++instanced)
			for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass)
				if (!(prepared[instanced] & (1u << pass)) && !SkipsPass(*system, RenderPass::Shader(pass), opaque)) {
					// Marked before anything is queued, so that another call does not prepare the
					// same slot twice.
					prepared[instanced] |= 1u << pass;
					missing.emplace_back(RenderPass::Shader(pass), instanced != 0);
				}
		if (missing.empty())
			return;
		shader = source;
		// Both counts rise before a task is queued, under the lock that CountDown takes before
		// SetReady. With pending at 0 and three passes missing, pending becomes 3 and the third
		// CountDown makes the surface Ready again.
		unsettled.fetch_add(uint32_t(missing.size()));
		// A surface whose count had reached nothing is drawn again once these programs are made too.
		if (pending.fetch_add(uint8_t(missing.size())) == 0)
			SetNotReady();
	}
	debug(
	    format("Prepare %1 more programs of surface shader '%2'").arg(uint32_t(missing.size())).arg(GetName()).c_str());
	for (const auto &[pass, instanced] : missing)
		QueuePreparation(system, shader.get(), this, pass, instanced, false);
}

bool SurfaceShader::Reset() {
	if (unsettled.load() != 0) {
		error(format("Surface shader '%1' is still being prepared").arg(GetName()).c_str());
		return false;
	}
	std::lock_guard<critical_section> held(preparation_lock);
	SetNotReady();
	for (auto &row : programs)
		for (shared_ptr<gpu::Shader> &program : row)
			program = nullptr;
	prepared[0] = prepared[1] = 0;
	// Without a source, PrepareMissingPasses does nothing until the next Create.
	source = nullptr;
	variables = nullptr;
	return true;
}

void SurfaceShader::CountDown() {
	// fetch_sub returns the value before the subtraction: from 3, three calls see 3, 2 and 1, and
	// only the last goes on.
	if (pending.fetch_sub(1) != 1)
		return;
	// Passes added meanwhile for a new technique keep the surface waiting for them.
	std::lock_guard<critical_section> held(preparation_lock);
	if (pending.load() == 0)
		SetReady();
}

RenderPass::Pass SurfaceShader::GetPass(IRenderable::Context context) const {
	const bool blended = (draw_state & (AlphaBlending | AdditiveBlending)) != 0;
	// PassCount means that the surface is not drawn in this context. CastShadow alone (64) gives
	// Shadow, but with AlphaBlending added (65) the result is PassCount.
	if (context == IRenderable::ContextShadow)
		return blended || !(draw_state & CastShadow) ? RenderPass::PassCount : RenderPass::Shadow;
	return blended ? RenderPass::Transparent : RenderPass::Opaque;
}

// A null table, as after Reset, counts as zero, which keeps the getters below from following the
// null pointer.
uint32_t SurfaceShader::GetVariableCount() const { return variables ? variables->variables.size() : 0; }

string SurfaceShader::GetVariableName(uint32_t index) const {
	return index < GetVariableCount() ? variables->variables[index]->name : string();
}

string SurfaceShader::GetVariableHint(uint32_t index) const {
	return index < GetVariableCount() ? variables->variables[index]->hint : string();
}

core::ShaderType SurfaceShader::GetVariableType(uint32_t index) const {
	return index < GetVariableCount() ? variables->variables[index]->type : core::ShaderNoType;
}

} // namespace vx::render
