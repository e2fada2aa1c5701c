// The renderer, render system and cache windows.
#include "engine/debugger/debugger_windows.h"

#include "engine/foundation/string_utils.h"
#include "engine/foundation/time.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vx {
namespace {

constexpr float kThumbnailBox = 64, kTooltipBox = 160;
const ImVec4 kGreen(0, 1, 0, 1), kRed(1, 0, 0, 1);

// The references other holders keep: the window's copy of a cache list holds one of its own.
int OthersReferences(const shared_object &object) { return int(object.get_refcount()) - 1; }

// A header or tree label: the library refuses an empty one at a window's root.
const char *Label(const string &name) { return name.empty() ? "##unnamed" : name.text(); }

// The image fitted into the box, held by the GUI until the frame has been drawn; an empty box while
// its size is unknown.
void FittedImage(gpu::Texture &texture, float box) {
	const DebuggerImageSize size = DebuggerFitImage(texture.GetWidth(), texture.GetHeight(), box);
	if (texture.GetWidth() == 0 || texture.GetHeight() == 0) {
		ImGui::Dummy(ImVec2(size.width, size.height));
		return;
	}
	// The GUI's draw list records only the raw texture pointer and is read after this window has
	// let go of its own references, so the frame takes one of its own.
	gui::GetFrame().shown_textures.push_back(shared_ptr<gpu::Texture>(&texture));
	ImGui::Image(static_cast<ImTextureID>(&texture), ImVec2(size.width, size.height), ImVec2(0, 0), ImVec2(1, 1),
	             ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
}

// 50 hits in 200 commits give 25. With no commits yet the answer is 0, which avoids a division by
// zero.
float Percent(uint32_t hits, uint32_t commits) { return commits ? float(hits) * 100.0f / float(commits) : 0.0f; }

// A text field on a fixed buffer, applied when Enter is pressed: applying each keystroke would load
// every half-typed name.
bool NameField(const char *label, const char *text, char (&buffer)[256]) {
	// The buffer is refilled with the current name at each frame. Typing survives this because the
	// GUI keeps its own text for the field being edited, and copies it into the buffer for the
	// caller to read on Enter.
	std::snprintf(buffer, sizeof(buffer), "%s", text);
	return ImGui::InputText(label, buffer, sizeof(buffer), ImGuiInputTextFlags_EnterReturnsTrue);
}

// The shader names and types the variable, while the material holds its value. The two are matched
// by name, and a variable without a slot in the material is skipped.
void EditShaderValue(gpu::Renderer *renderer, const render::SurfaceShader &shader, uint32_t variable,
                     render::Material &material) {
	const string name = shader.GetVariableName(variable);
	gpu::ShaderValue *slot = material.FindValue(name.text());
	if (!slot)
		return;
	// The GUI hides what follows "##" but counts it in the widget's id, so "tint##wood" shows as
	// "tint" and stays apart from the "tint" of another material.
	const std::string label = std::string(name.text()) + "##" + material.GetName().text();
	const bool color = shader.GetVariableHint(variable) == "color";
	float values[4];
	// All four components are copied whatever the type. A two-component editor changes the first
	// two, and the others go back as they were read.
	std::memcpy(values, slot->components, sizeof(values));
	bool changed = false;
	switch (shader.GetVariableType(variable)) {
	case core::ShaderInt:
	case core::ShaderUInt: {
		// The slot's bytes are taken as an integer, not converted from a float. Unsigned values
		// share the signed editor: 4294967295 shows as -1, and its bits stay the same unless
		// edited.
		int value;
		std::memcpy(&value, slot->components, sizeof(value));
		if (ImGui::InputInt(label.c_str(), &value, 1, 100))
			std::memcpy(slot->components, &value, sizeof(value));
		return;
	}
	case core::ShaderFloat: changed = ImGui::InputFloat(label.c_str(), values, 0, 0, "%.3f"); break;
	case core::ShaderVector2: changed = ImGui::InputFloat2(label.c_str(), values, "%.3f"); break;
	case core::ShaderVector3:
		changed =
		    color ? ImGui::ColorEdit3(label.c_str(), values, 0) : ImGui::InputFloat3(label.c_str(), values, "%.3f");
		break;
	case core::ShaderVector4:
		changed =
		    color ? ImGui::ColorEdit4(label.c_str(), values, 0) : ImGui::InputFloat4(label.c_str(), values, "%.3f");
		break;
	case core::ShaderTexture2D:
	case core::ShaderTexture3D:
	case core::ShaderTextureCube:
	case core::ShaderTextureShadow: {
		char buffer[256];
		if (NameField(label.c_str(), slot->texture ? slot->texture->GetName().text() : "null", buffer) && renderer)
			slot->texture = renderer->LoadTexture(buffer, true);
		// Asked right after the name field, because the GUI answers for the last item drawn, which
		// would otherwise be the status text.
		const bool hovered = ImGui::IsItemHovered();
		// Evaluated after a possible load, so the status and the tooltip describe the texture now
		// in the slot.
		const bool good = slot->texture && !slot->texture->IsFailed();
		ImGui::SameLine();
		if (good)
			ImGui::TextColored(kGreen, "OK");
		else
			ImGui::TextColored(kRed, "KO");
		if (hovered && good)
			DebuggerDrawTextureInfo(*slot->texture);
		return;
	}
	default: return;
	}
	if (changed)
		std::memcpy(slot->components, values, sizeof(values));
}

} // namespace

// The longer side fills the box and the other keeps the proportion: 512x256 in a box of 64 gives
// 64x32, and 100x400 in a box of 160 gives 40x160. An unknown size takes the whole box, which also
// keeps the divisions away from zero.
DebuggerImageSize DebuggerFitImage(uint32_t width, uint32_t height, float box) {
	if (width == 0 || height == 0)
		return {box, box};
	if (width >= height)
		return {box, box * float(height) / float(width)};
	return {box * float(width) / float(height), box};
}

void DebuggerDrawRendererWindow(gpu::Renderer &renderer) {
	// The GUI wants End after every Begin, even for a collapsed window, so the result of Begin is
	// not tested. Tree nodes differ: TreePop is called only for an open one.
	ImGui::Begin("Renderer");
	ImGui::Text("Implementation: %s", renderer.GetName());
	ImGui::Text("Available video memory: %s", FormatMemorySize(renderer.GetAvailableVideoMemory()).text());
	ImGui::End();
}

void DebuggerDrawRenderSystemWindow(render::RenderSystem &render_system) {
	ImGui::SetNextWindowSize(ImVec2(320, 400), ImGuiCond_FirstUseEver);
	ImGui::Begin("Render System");
	if (ImGui::CollapsingHeader("Statistics")) {
		const render::FrameStatistics &statistics =
		    static_cast<const render::RenderSystem &>(render_system).GetFrameStatistics();
		// The time from the frame's start to this drawing. Unsigned subtraction stays right when
		// the 32-bit microsecond clock wraps: a start of 4294967290 and a clock of 10 give 16.
		const uint32_t elapsed = uint32_t(time::now_us()) - statistics.start_us;
		ImGui::Text("Frame duration (ms): %.2f", double(float(elapsed) * 0.001f));
		ImGui::Separator();
		ImGui::Text("Instanced batch count: %d", int(statistics.instanced_batches));
		ImGui::Text("Instanced batch size: %d", int(statistics.instances));
		ImGui::Separator();
		ImGui::Text("Render primitive drawn: %d", int(statistics.primitives));
		ImGui::Text("Triangle drawn: %d", int(statistics.triangles));
		ImGui::Text("Line drawn: %d", int(statistics.lines));
	}
	if (ImGui::CollapsingHeader("State Cache")) {
		using Cache = render::RenderStateCache;
		const Cache &cache = render_system.GetRenderStateCache();
		// The divisor for all the rows below, read once so that they share the same base.
		const uint32_t commits = cache.GetCounter(Cache::CounterCommit);
		ImGui::Text("Commit/draw call: %d", int(commits));
		ImGui::Separator();
		static constexpr struct {
			const char *format;
			Cache::Counter counter;
		} rows[] = {
		    {"Matrix: %.2f%%", Cache::CounterMatrix},
		    {"Index buffer: %.2f%%", Cache::CounterIndexBuffer},
		    {"Vertex buffer: %.2f%%", Cache::CounterVertexBuffer},
		    {"Vertex layout: %.2f%%", Cache::CounterVertexLayout},
		    {"Shader: %.2f%%", Cache::CounterShader},
		    {"Material: %.2f%%", Cache::CounterMaterial},
		    {"Draw state: %.2f%%", Cache::CounterDrawState},
		    {"Pass: %.2f%%", Cache::CounterPass},
		    {"Light: %.2f%%", Cache::CounterLight},
		    {"Skeleton: %.2f%%", Cache::CounterSkeleton},
		};
		// Each row's text is a printf format that takes exactly one double, and "%%" prints the
		// percent sign. A new row must keep to that.
		for (const auto &row : rows)
			ImGui::Text(row.format, double(Percent(cache.GetCounter(row.counter), commits)));
	}
	ImGui::End();
}

void DebuggerDrawTextureCacheWindow(gpu::Renderer &renderer) {
	const ImGuiIO &io = ImGui::GetIO();
	ImGui::SetNextWindowSize(ImVec2(800, 600), ImGuiCond_FirstUseEver);
	// The pivot of one half puts the window's centre, not its corner, at the display's centre. On
	// a 1920x1080 display the 800x600 window starts at 560, 240. The condition leaves a window the
	// user has already placed where it is.
	ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_FirstUseEver,
	                        ImVec2(0.5f, 0.5f));
	ImGui::Begin("Texture cache");
	// The cache lock is held only while the references are copied. Drawing then runs without it,
	// and the copied references keep the textures alive even if the cache drops them meanwhile.
	std::vector<shared_ptr<gpu::Texture>> textures;
	{
		gpu::ResourceCache &cache = renderer.GetTextureCache();
		std::lock_guard<critical_section> held(cache.GetLock());
		textures.reserve(cache.GetCount());
		for (uint32_t i = 0; i < cache.GetCount(); ++i)
			textures.emplace_back(static_cast<gpu::Texture *>(cache.GetAt(i)));
	}
	ImGui::Text("%d entries", int(textures.size()));
	// A width of 784 gives 12 columns. A window narrower than one thumbnail would give 0, so the
	// count is held at 1 or more.
	const int columns = int(ImGui::GetContentRegionAvail().x / kThumbnailBox);
	ImGui::Columns(columns > 1 ? columns : 1, "Texture columns", false);
	for (const shared_ptr<gpu::Texture> &texture : textures) {
		FittedImage(*texture, kThumbnailBox);
		// The hover test belongs to the image or empty box just drawn, so it comes before the move
		// to the next column.
		if (ImGui::IsItemHovered())
			DebuggerDrawTextureInfo(*texture);
		ImGui::NextColumn();
	}
	// Back to a single column, which ends the column layout before the window does.
	ImGui::Columns(1);
	ImGui::End();
}

void DebuggerDrawTextureInfo(gpu::Texture &texture) {
	ImGui::BeginTooltip();
	FittedImage(texture, kTooltipBox);
	ImGui::SameLine();
	// SameLine places only the next item, so the text lines are grouped into one item that stands
	// as a block to the right of the image.
	ImGui::BeginGroup();
	ImGui::TextColored(kGreen, "%s", texture.GetName().text());
	// The tooltip's caller holds one reference of its own.
	ImGui::Text("Ref. count: %d", OthersReferences(texture));
	ImGui::Text("Dimensions: %dx%d", int(texture.GetWidth()), int(texture.GetHeight()));
	ImGui::Text("Has mipmap: %s", (texture.flags & gpu::Texture::FlagMipmaps) ? "true" : "false");
	ImGui::EndGroup();
	ImGui::EndTooltip();
}

void DebuggerDrawGeometryCacheWindow(render::RenderSystem &render_system) {
	const ImGuiIO &io = ImGui::GetIO();
	ImGui::SetNextWindowSize(ImVec2(400, 600), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_FirstUseEver,
	                        ImVec2(0.5f, 0.5f));
	ImGui::Begin("Geometry cache");
	// The window walks its own list of references, so the geometries last until it has been drawn.
	const std::vector<render::sGeometry> geometries = render_system.GetGeometryCacheContent();
	ImGui::Text("%d entries", int(geometries.size()));
	for (const render::sGeometry &geometry : geometries) {
		// Names may be empty or repeated, so the address keeps the headers and their open state
		// apart.
		ImGui::PushID(geometry.get());
		// The display lists are read only once the conversion, which fills them, has ended.
		if (ImGui::CollapsingHeader(Label(geometry->GetName()))) {
			ImGui::Text("Ref. count: %d", OthersReferences(*geometry));
			const uint32_t count = geometry->IsReady() ? geometry->GetDisplayListCount() : 0;
			// The first string is the node's id and the second its label. The id stays fixed while
			// the count in the label changes, so an open node stays open when a geometry becomes
			// ready and its count goes from 0 to 3.
			if (ImGui::TreeNode("Display lists", "Display lists (%d)", int(count))) {
				for (uint32_t j = 0; j < count; ++j) {
					const render::DisplayList &list = geometry->display_lists[j];
					if (ImGui::TreeNode(&list, "List #%d", int(j))) {
						ImGui::Text("Index count: %d", int(list.index_count));
						ImGui::Text("Material: %s", list.material ? list.material->GetName().text() : "null");
						ImGui::TreePop();
					}
				}
				ImGui::TreePop();
			}
		}
		ImGui::PopID();
	}
	ImGui::End();
}

void DebuggerDrawMaterialCacheWindow(render::RenderSystem &render_system) {
	const ImGuiIO &io = ImGui::GetIO();
	ImGui::SetNextWindowSize(ImVec2(400, 600), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_FirstUseEver,
	                        ImVec2(0.5f, 0.5f));
	ImGui::Begin("Material cache");
	const std::vector<shared_ptr<render::Material>> materials = render_system.GetMaterialCacheContent();
	ImGui::Text("%d entries", int(materials.size()));
	for (const shared_ptr<render::Material> &material : materials) {
		ImGui::PushID(material.get());
		if (ImGui::CollapsingHeader(Label(material->GetName()))) {
			ImGui::Text("Ref. count: %d", OthersReferences(*material));
			// Values are rebuilt by the loading tasks until the material is ready: only then edited.
			const shared_ptr<render::SurfaceShader> shader = material->GetSurfaceShader();
			if (shader && material->IsReady()) {
				char buffer[256];
				const std::string label = std::string("Surface shader##") + material->GetName().text();
				// A newly entered shader ends this material's editing for the frame: the variables
				// below are those of the shader read above, which the material has just been told
				// to replace. The local reference keeps that shader alive while its variables are
				// walked.
				if (NameField(label.c_str(), shader->GetName().text(), buffer))
					material->SetSurfaceShader(render_system.LoadSurfaceShader(buffer, true));
				else
					for (uint32_t i = 0; i < shader->GetVariableCount(); ++i)
						EditShaderValue(render_system.GetRenderer(), *shader, i, *material);
			}
		}
		ImGui::PopID();
	}
	ImGui::End();
}

} // namespace vx
