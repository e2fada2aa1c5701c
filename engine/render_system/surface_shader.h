#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/render_system/render_pass.h"
#include "engine/renderer/resource.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/shader_language/core_shader.h"

#include <atomic>
#include <cstdint>

namespace vx::render {

class RenderSystem;

// A material's look on the GPU: one program per pass (and per instancing), each made by wrapping
// the surface's own code into the surface template with the defines of its pass. Ready once every
// program of the passes the render system uses has finished compiling, failed or not.
class SurfaceShader : public gpu::Resource {
public:
	// Bits of the draw state.
	enum DrawState : uint8_t {
		AlphaBlending = 1,
		AdditiveBlending = 2,
		NoDepthWrite = 4,
		NoDepthTest = 8,
		AlphaTest = 16,
		DoubleSided = 32,
		CastShadow = 64,
		ReceiveShadow = 128,
	};

	using Resource::Resource;

	// Queues one preparation task per program. False, with an error, while the tasks of an earlier
	// Create are not all settled: their count-downs would finish this preparation early.
	bool Create(RenderSystem *system, const core::Shader *shader);
	// Back to NotReady without programs or variables, for a reload; refused like Create.
	bool Reset();
	// Queues the programs the render system's technique now uses and the last Create did not
	// prepare; the surface is not ready until they have compiled. Nothing for a surface never
	// created, reset or failed.
	void PrepareMissingPasses(RenderSystem *system);

	RenderPass::Pass GetPass(IRenderable::Context context) const;
	uint32_t GetSurfaceDrawState() const { return draw_state; }
	// Whether the surface is a terrain's, whose programs place the patch vertices themselves.
	bool IsTerrain() const { return terrain; }
	uint32_t GetVariableCount() const;
	// Empty past the count.
	string GetVariableName(uint32_t index) const;
	string GetVariableHint(uint32_t index) const;
	core::ShaderType GetVariableType(uint32_t index) const;

	// Null where the pass was not prepared.
	gpu::Shader *GetProgram(bool instanced, uint32_t pass) const {
		return pass < RenderPass::ShaderCount ? programs[instanced ? 1 : 0][pass].get() : nullptr;
	}
	uint32_t GetPending() const { return pending.load(); }

	// [instancing][pass]; each preparation task writes only its own slot.
	shared_ptr<gpu::Shader> programs[2][RenderPass::ShaderCount];
	shared_ptr<core::ShaderVariableTable> variables;

private:
	friend void PrepareSurfaceShaderPass(RenderSystem *, const core::Shader *, SurfaceShader *, RenderPass::Shader,
	                                     bool);
	friend void SkipSurfaceShaderPass(SurfaceShader *);
	friend struct SurfaceShaderCountDown;
	friend struct SurfaceShaderTestAccess;

	// One pass settled: the last one makes the surface shader Ready.
	void CountDown();
	// One task or program of the current preparation has finished its work on this object.
	void Settle() { unsettled.fetch_sub(1); }

	// Passes still to settle.
	std::atomic<uint8_t> pending{0};
	// Guards what a later preparation starts from: the surface it was created from, the slots
	// queued so far (a bit per pass, per instancing), and the step from no pass pending to Ready.
	critical_section preparation_lock;
	shared_ptr<core::Shader> source;
	uint32_t prepared[2] = {0, 0};
	uint8_t draw_state = 0;
	bool terrain = false;
	// Tasks and compilations of the current preparation that may still touch this object; unlike
	// pending it also falls for passes that failed.
	std::atomic<uint32_t> unsettled{0};
};

// One program of a surface: generated from the template, created and compiled on the renderer's
// worker. Counts the pass down once settled.
void PrepareSurfaceShaderPass(RenderSystem *system, const core::Shader *shader, SurfaceShader *surface,
                              RenderPass::Shader pass, bool instanced);
// Settles one pass the render system does not use.
void SkipSurfaceShaderPass(SurfaceShader *surface);

// Completes the variant (a clone of the surface's first variant) into the program of the pass:
// defines, the core includes and the surface template around the surface code. Always true.
bool GenerateSurfaceShaderPassSource(core::ShaderVariant &variant, RenderPass::Shader pass, uint16_t flags,
                                     uint8_t draw_state, float alpha_threshold, bool instanced);

// The parsed template of that path, read and parsed on first use and kept until exit.
const core::Shader &GetSurfaceTemplate(const char *path);

inline constexpr const char *kSurfaceTemplatePath = "@core/shaders/surface.i";

} // namespace vx::render
