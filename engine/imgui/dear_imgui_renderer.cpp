// The GUI on the renderer: hook-up, GPU resources, the frame switch with its input feed, and the
// drawing of the library's draw lists.
#include "engine/imgui/dear_imgui.h"

#include "engine/foundation/critical_section.h"
#include "engine/imgui/gui_lock.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/imgui/gui_settings.h"
#include "engine/input/input_system.h"
#include "engine/math/matrix4.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/call_task.h"
#include "engine/window/window.h"

#include <imgui.h>

#include <mutex>

namespace vx {
namespace {

using Device = input::Device;

static_assert(sizeof(ImDrawVert) == 20, "the GUI vertex layout is the library's vertex");
static_assert(sizeof(ImDrawIdx) == 2, "the GUI draws 16-bit indices");

constexpr char kShaderName[] = "imgui_shader.isl";
// One line: the shader takes the texture u_tex, passes colour and UV on, and multiplies the sample
// by the vertex colour.
constexpr char kShaderSource[] =
    "in { tex2D u_tex; }variant {\tvertex {\t\tout {\t\t\tvec4 v_color;\t\t\tvec2 v_uv;\t\t}\t\tsource %{\t\t\tv_color "
    "= vColor0;\t\t\tv_uv = vUV0;\t\t\t%out.position% = _mtx_mul(vProjectionMatrix, vec4(vPosition.xy, 0.0, "
    "1.0));\t\t%}\t}\tpixel {\t\tsource %{\t\t\t%out.color% = texture2D(u_tex, v_uv) * v_color;\t\t%}\t}}";
static_assert(sizeof(kShaderSource) - 1 == 283);

constexpr char kFontTextureName[] = "IMGUI Default font";
// The keyboard's key codes that the library's key-down table covers.
constexpr int kKeyCount = 81;

// What exists while the GUI is attached to a renderer; guarded by the GUI lock.
struct Attachment {
	bool connected = false;
	shared_ptr<gpu::Shader> shader;
	shared_ptr<gpu::Buffer> index_buffer;
	shared_ptr<gpu::Buffer> vertex_buffer;
	shared_ptr<gpu::Texture> font_texture;
	gpu::VertexLayout layout;
};

Attachment &GetAttachment() {
	static Attachment attachment;
	return attachment;
}

// Typed text waits here for the next shown frame; typing never waits for a frame to be drawn.
struct PendingText {
	critical_section lock;
	string text;
};

PendingText &GetPendingText() {
	static PendingText pending;
	return pending;
}

// The library's copy and paste (the debugger's log "Copy" among them) use the system clipboard; the
// library keeps the text it gets until the next call.
void SetClipboard(void *, const char *text) { SetClipboardText(text); }

const char *GetClipboard(void *) {
	static string text;
	text = GetClipboardText();
	return text.empty() ? "" : text.c_str();
}

void ApplyKeyMap(ImGuiIO &io) {
	static constexpr struct {
		ImGuiKey key;
		Device::KeyCode code;
	} map[] = {
	    {ImGuiKey_Tab, Device::KeyTab},
	    {ImGuiKey_LeftArrow, Device::KeyLeft},
	    {ImGuiKey_RightArrow, Device::KeyRight},
	    {ImGuiKey_UpArrow, Device::KeyUp},
	    {ImGuiKey_DownArrow, Device::KeyDown},
	    {ImGuiKey_PageUp, Device::KeyPageUp},
	    {ImGuiKey_PageDown, Device::KeyPageDown},
	    {ImGuiKey_Home, Device::KeyHome},
	    {ImGuiKey_End, Device::KeyEnd},
	    {ImGuiKey_Delete, Device::KeySuppr},
	    {ImGuiKey_Backspace, Device::KeyBackspace},
	    {ImGuiKey_Enter, Device::KeyEnter},
	    {ImGuiKey_Escape, Device::KeyEscape},
	    {ImGuiKey_A, Device::KeyA},
	    {ImGuiKey_C, Device::KeyC},
	    {ImGuiKey_V, Device::KeyV},
	    {ImGuiKey_X, Device::KeyX},
	    {ImGuiKey_Y, Device::KeyY},
	    {ImGuiKey_Z, Device::KeyZ},
	};
	for (const auto &entry : map)
		io.KeyMap[entry.key] = entry.code;
}

void FeedMouse(ImGuiIO &io, input::System &input) {
	const Device *mouse = input.GetDevice("mouse");
	if (!mouse)
		return;
	// The engine counts y up from the bottom edge, the library down from the top.
	io.MousePos = ImVec2(mouse->GetValue(Device::InputAxisX), io.DisplaySize.y - mouse->GetValue(Device::InputAxisY));
	io.MouseDown[0] = mouse->IsButtonDown(Device::Button0);
	io.MouseDown[1] = mouse->IsButtonDown(Device::Button1);
	io.MouseDown[2] = mouse->IsButtonDown(Device::Button2);
	io.MouseWheel = mouse->GetValue(Device::InputRotY);
}

void FeedKeyboard(ImGuiIO &io, input::System &input) {
	const Device *keyboard = input.GetDevice("keyboard");
	if (!keyboard)
		return;
	for (int code = 0; code < kKeyCount; ++code)
		io.KeysDown[code] = keyboard->IsDown(Device::KeyCode(code));
	const auto either = [&](Device::KeyCode left, Device::KeyCode right) {
		return keyboard->IsDown(left) || keyboard->IsDown(right);
	};
	io.KeyCtrl = either(Device::KeyLCtrl, Device::KeyRCtrl);
	io.KeyShift = either(Device::KeyLShift, Device::KeyRShift);
	io.KeyAlt = either(Device::KeyLAlt, Device::KeyRAlt);
	io.KeySuper = either(Device::KeyLWin, Device::KeyRWin);
}

void FeedText(ImGuiIO &io) {
	PendingText &pending = GetPendingText();
	std::lock_guard<critical_section> held(pending.lock);
	if (!pending.text.empty()) {
		io.AddInputCharactersUTF8(pending.text.c_str());
		pending.text.clear();
	}
}

void BeginLibraryFrame() {
	gui::Frame &frame = gui::GetFrame();
	if (frame.open)
		return;
	ImGui::NewFrame();
	frame.open = true;
	gui::SaveSettingsWhenAsked();
}

// The GUI's drawing state; set again after any callback command, which is never called. False
// while the shader is not ready to draw with.
bool ApplyRenderState(gpu::Renderer &renderer, const Attachment &gui) {
	renderer.SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
	renderer.EnableBlending(true);
	renderer.EnableCulling(false);
	renderer.EnableDepthTest(false);
	renderer.Set2DMatrices(false);
	if (!renderer.SetShader(gui.shader.get()))
		return false;
	const Matrix4 model = Matrix4::Identity;
	renderer.SetShaderTransformBuiltins(renderer.GetProjectionMatrix(), renderer.GetViewMatrix(),
	                                    renderer.GetInverseViewMatrix(), &model, &model, nullptr, nullptr, &model, 1);
	return true;
}

// Points the vertex source at the list's vertices from `first` on: a list of more than 65,536
// vertices is drawn in parts whose 16-bit indices count from their own first vertex.
void UploadVertices(gpu::Renderer &renderer, const Attachment &gui, const ImDrawList &list, uint32_t first) {
	const uint32_t count = uint32_t(list.VtxBuffer.Size) - first;
	renderer.CreateBuffer(gui.vertex_buffer.get(), list.VtxBuffer.Data + first, size_t(count) * sizeof(ImDrawVert),
	                      gpu::Buffer::Vertex, gpu::Buffer::Static);
	renderer.SetVertexSource(gui.vertex_buffer.get(), gui.layout);
}

} // namespace

void DearImGui::ConnectRenderer(gpu::Renderer &renderer) {
	const gui_lock_guard held;
	Attachment &gui = GetAttachment();
	if (gui.connected)
		return;
	gui.connected = true;
	renderer.open_signal.Connect(OnRendererOpen);
	renderer.close_signal.Connect(OnRendererClose);
	renderer.show_frame_signal.Connect(OnShowFrame);
	if (renderer.IsOpen())
		CreateGpuResources(renderer);
	if (input::System *input = GetInputSystem())
		input->GetTextInputSignal().Connect(OnTextInput);
}

void DearImGui::DisconnectRenderer(gpu::Renderer &renderer) {
	const gui_lock_guard held;
	Attachment &gui = GetAttachment();
	if (!gui.connected)
		return;
	gui.connected = false;
	renderer.open_signal.Disconnect(OnRendererOpen);
	renderer.close_signal.Disconnect(OnRendererClose);
	renderer.show_frame_signal.Disconnect(OnShowFrame);
	if (input::System *input = GetInputSystem())
		input->GetTextInputSignal().Disconnect(OnTextInput);
	FreeGpuResources(renderer);
}

void DearImGui::OnRendererOpen(gpu::Renderer &renderer) { CreateGpuResources(renderer); }

void DearImGui::OnRendererClose(gpu::Renderer &renderer) { FreeGpuResources(renderer); }

// On the renderer's worker, waited for. The renderer is held by address: this runs from its
// destructor too.
void DearImGui::CreateGpuResources(gpu::Renderer &renderer) {
	QueueCall([&renderer] { GpuResourcesCreate(renderer); }, renderer.GetTaskAffinity()).wait();
}

void DearImGui::FreeGpuResources(gpu::Renderer &renderer) {
	QueueCall([&renderer] { GpuResourcesFree(renderer); }, renderer.GetTaskAffinity()).wait();
}

void DearImGui::GpuResourcesCreate(gpu::Renderer &renderer) {
	const gui_lock_guard held;
	Attachment &gui = GetAttachment();
	gui::Frame &frame = gui::GetFrame();
	// A close destroyed the context with its windows; this open starts the library afresh.
	if (!frame.context)
		frame.context = ImGui::CreateContext();
	ImGui::SetCurrentContext(frame.context);

	gui.shader = renderer.LoadShader(kShaderName, kShaderSource, true);
	// Refused when present already: a second creation leaves the layout as it is.
	gui.layout.AddAttribute(core::VertexAttribute::Position, 2, gpu::ValueFloat, false);
	gui.layout.AddAttribute(core::VertexAttribute::UV0, 2, gpu::ValueFloat, false);
	gui.layout.AddAttribute(core::VertexAttribute::Color0, 4, gpu::ValueUByte, true);
	gui.layout.End();
	gui.index_buffer = renderer.NewBuffer();
	gui.vertex_buffer = renderer.NewBuffer();

	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(640, 480);
	// Commands carry their first vertex, so that a window of more than 65,535 vertices draws.
	io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	ApplyKeyMap(io);
	io.SetClipboardTextFn = SetClipboard;
	io.GetClipboardTextFn = GetClipboard;
	gui::ApplySettings();

	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	gui.font_texture = renderer.NewTexture(kFontTextureName);
	if (gui.font_texture)
		renderer.CreateTexture(gui.font_texture.get(), pixels, uint64_t(width) * uint64_t(height) * 4, width, height,
		                       gpu::Texture::RGBA8, gpu::Texture::NoAA, gpu::Texture::UsageDefault, true);
	io.Fonts->SetTexID(static_cast<ImTextureID>(gui.font_texture.get()));

	if (!frame.settings_loaded) {
		gui::LoadSettingsFile();
		frame.settings_loaded = true;
	}
	BeginLibraryFrame();
}

void DearImGui::GpuResourcesFree(gpu::Renderer &) {
	const gui_lock_guard held;
	Attachment &gui = GetAttachment();
	gui::Frame &frame = gui::GetFrame();
	// The settings file is saved before the context goes with its windows and the font atlas.
	// Never destroyed with null, which would destroy whatever context is current.
	if (frame.context) {
		ImGui::SetCurrentContext(frame.context);
		gui::SaveSettingsFile();
		ImGui::DestroyContext(frame.context);
		frame.context = nullptr;
		frame.settings_loaded = false;
	}
	frame.context_on_demand = false;
	frame.open = false;
	frame.scopes.clear();
	frame.shown_textures.clear();
	gui.index_buffer.reset();
	gui.vertex_buffer.reset();
	gui.shader.reset();
	gui.font_texture.reset();
}

void DearImGui::OnTextInput(string text) {
	PendingText &pending = GetPendingText();
	std::lock_guard<critical_section> held(pending.lock);
	pending.text += text;
}

void DearImGui::OnCloseOpenScopes(gpu::Renderer &) {
	const gui_lock_guard held;
	if (gui::GetFrame().open)
		gui::CloseAll();
}

void DearImGui::OnShowFrame(gpu::Renderer &renderer) {
	const gui_lock_guard held;
	gui::Frame &frame = gui::GetFrame();
	gpu::Window *window = renderer.GetDefaultOutputWindow();
	// Without a window nothing happens at all: the frame stays open, the text stays pending.
	if (!window || !frame.open)
		return;
	ImGui::SetCurrentContext(frame.context);
	gui::CloseAll();
	ImGuiIO &io = ImGui::GetIO();
	const iVector2 size = window->GetSize();
	io.DisplaySize = ImVec2(float(size.x > 0 ? size.x : 0), float(size.y > 0 ? size.y : 0));

	ImGui::Render();
	frame.open = false;
	RenderDrawLists(ImGui::GetDrawData());
	frame.shown_textures.clear();

	if (input::System *input = GetInputSystem()) {
		FeedMouse(io, *input);
		FeedKeyboard(io, *input);
	}
	FeedText(io);
	BeginLibraryFrame();
}

void DearImGui::RenderDrawLists(ImDrawData *data) {
	gpu::Renderer *renderer = GetRenderer();
	const Attachment &gui = GetAttachment();
	// An empty frame leaves the renderer's states and matrices to whoever set them.
	if (!data || data->CmdListsCount == 0 || !renderer || !gui.index_buffer || !gui.vertex_buffer)
		return;
	const ImGuiIO &io = ImGui::GetIO();
	const int fb_width = int(io.DisplaySize.x * io.DisplayFramebufferScale.x);
	const int fb_height = int(io.DisplaySize.y * io.DisplayFramebufferScale.y);
	if (fb_width <= 0 || fb_height <= 0)
		return;
	data->ScaleClipRects(io.DisplayFramebufferScale);

	if (!ApplyRenderState(*renderer, gui))
		return;
	const gpu::ShaderVariable texture_variable = renderer->GetShaderVariable("u_tex");
	for (int l = 0; l < data->CmdListsCount; ++l) {
		const ImDrawList &list = *data->CmdLists[l];
		renderer->CreateBuffer(gui.index_buffer.get(), list.IdxBuffer.Data,
		                       size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx), gpu::Buffer::Index,
		                       gpu::Buffer::Static);
		renderer->SetIndexSource(gui.index_buffer.get());
		uint32_t vertex_offset = 0;
		UploadVertices(*renderer, gui, list, vertex_offset);
		uint32_t first_index = 0;
		for (const ImDrawCmd &cmd : list.CmdBuffer) {
			const uint32_t count = cmd.ElemCount;
			if (cmd.UserCallback) {
				// Callbacks are the library's or a plug-in's own; the GUI only restores its state.
				ApplyRenderState(*renderer, gui);
				renderer->SetIndexSource(gui.index_buffer.get());
				renderer->SetVertexSource(gui.vertex_buffer.get(), gui.layout);
				first_index += count;
				continue;
			}
			if (cmd.VtxOffset != vertex_offset) {
				vertex_offset = cmd.VtxOffset;
				UploadVertices(*renderer, gui, list, vertex_offset);
			}
			// Clip rectangles are measured from the display's top-left corner; the renderer's from
			// the bottom-left of the window.
			const float min_x = cmd.ClipRect.x - data->DisplayPos.x, min_y = cmd.ClipRect.y - data->DisplayPos.y;
			const float max_x = cmd.ClipRect.z - data->DisplayPos.x, max_y = cmd.ClipRect.w - data->DisplayPos.y;
			gpu::Texture *texture = static_cast<gpu::Texture *>(cmd.TextureId);
			// A null texture would bind nothing valid; an empty clip draws nothing.
			if (texture && max_x > min_x && max_y > min_y && count > 0) {
				renderer->SetClippingRect(fRect(min_x, float(fb_height) - max_y, max_x, float(fb_height) - min_y));
				renderer->SetShaderTexture(texture_variable, texture);
				renderer->DrawIndexed(gpu::PrimitiveTriangle, count, gpu::ValueUShort, first_index);
			}
			first_index += count;
		}
	}
	renderer->ClearClippingRect();
}

} // namespace vx
