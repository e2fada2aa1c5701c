#pragma once

#include "engine/foundation/string.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"

#include <cstdint>

struct ImDrawData;
struct ImGuiContext;

namespace vx {

namespace gpu {
class Renderer;
}

// The engine's immediate-mode GUI, over Dear ImGui. The first one made becomes the process's GUI
// object; it is never deleted.
//
// The GUI follows the renderer: it draws the frame that scripts built since the last shown frame
// at every shown frame, on the rendering worker, and opens the next one. Every method takes the
// re-entrant GUI lock for its call, so that it never runs beside the frame switch; a script takes
// it around its whole frame (Lock/Unlock) to keep the frame together.
//
// Nothing a caller does reaches the library in a form it would abort on: calls while no frame is
// open do nothing and answer false or zero, an end call that closes nothing is refused, scopes left
// open are closed (an error line each), empty or null labels become "##", flags and conditions are
// reduced to what the library accepts.
class DearImGui {
public:
	// The options of Begin, as scripts know them.
	enum WindowFlags : uint32_t {
		WindowFlags_Default = 0,
		WindowFlags_NoTitleBar = 1,
		WindowFlags_NoResize = 2,
		WindowFlags_NoMove = 4,
		WindowFlags_NoScrollbar = 8,
		WindowFlags_NoScrollWithMouse = 16,
		WindowFlags_NoCollapse = 32,
		WindowFlags_AlwaysAutoResize = 64,
		WindowFlags_ShowBorders = 128,
		WindowFlags_NoSavedSettings = 256,
		WindowFlags_NoInputs = 512,
		WindowFlags_MenuBar = 1024,
		WindowFlags_HorizontalScrollbar = 2048,
		WindowFlags_NoFocusOnAppearing = 4096,
		WindowFlags_NoBringToFrontOnFocus = 8192,
		WindowFlags_AlwaysVerticalScrollbar = 16384,
		WindowFlags_AlwaysHorizontalScrollbar = 32768,
		WindowFlags_AlwaysUseWindowPadding = 65536
	};
	enum SetCondition : uint32_t {
		ImGuiSetCond_Always = 1,
		ImGuiSetCond_Once = 2,
		ImGuiSetCond_FirstUseEver = 4,
		ImGuiSetCond_Appearing = 8
	};
	enum TreeNodeFlags : uint32_t {
		ImGuiTreeNodeFlags_Selected = 1,
		ImGuiTreeNodeFlags_Framed = 2,
		ImGuiTreeNodeFlags_AllowOverlapMode = 4,
		ImGuiTreeNodeFlags_NoTreePushOnOpen = 8,
		ImGuiTreeNodeFlags_NoAutoOpenOnLog = 16,
		ImGuiTreeNodeFlags_DefaultOpen = 32,
		ImGuiTreeNodeFlags_OpenOnDoubleClick = 64,
		ImGuiTreeNodeFlags_OpenOnArrow = 128,
		ImGuiTreeNodeFlags_Leaf = 256,
		ImGuiTreeNodeFlags_Bullet = 512
	};
	// The library may also answer -1 (no cursor), 7 (hand) and 8 (not allowed).
	enum MouseCursor : int32_t {
		ImGuiMouseCursor_Arrow = 0,
		ImGuiMouseCursor_TextInput = 1,
		ImGuiMouseCursor_Move = 2,
		ImGuiMouseCursor_ResizeNS = 3,
		ImGuiMouseCursor_ResizeEW = 4,
		ImGuiMouseCursor_ResizeNESW = 5,
		ImGuiMouseCursor_ResizeNWSE = 6
	};

	// Makes the library's context (once per process) and plugs the GUI lock into the waits.
	DearImGui();
	DearImGui(const DearImGui &) = delete;
	DearImGui &operator=(const DearImGui &) = delete;

	// The library context of the open GUI; null while the renderer is closed. Plug-ins read it
	// again each time: a close and reopen makes a new one.
	static ImGuiContext *GetContext();

	// The GUI lock, re-entrant. Unlock by a thread that does not hold it does nothing and logs an
	// error line.
	void Lock();
	void Unlock();
	// Releases what the calling thread still holds of the GUI lock (an error line when it held
	// any): the end of the run calls it, so that the shut-down's renderer close can take it.
	static void ReleaseHeldLock();

	// Null or empty: no settings file at all. Until the first call the library's default name.
	void SetIniFilename(const char *name);
	const char *GetSettingsFilename() const;

	// Renderer hook-up: the host's renderer hooks call these.
	static void ConnectRenderer(gpu::Renderer &renderer);
	static void DisconnectRenderer(gpu::Renderer &renderer);
	static void OnRendererOpen(gpu::Renderer &renderer);
	static void OnRendererClose(gpu::Renderer &renderer);
	static void OnShowFrame(gpu::Renderer &renderer);
	static void OnTextInput(string text);
	// Closes, innermost first, what callers left open in the current frame; one error line each.
	// Connected before the engine debugger, so that its windows never nest in a script's.
	static void OnCloseOpenScopes(gpu::Renderer &renderer);
	// Run the task bodies on the renderer's worker and wait for them.
	static void CreateGpuResources(gpu::Renderer &renderer);
	static void FreeGpuResources(gpu::Renderer &renderer);
	static void GpuResourcesCreate(gpu::Renderer &renderer);
	static void GpuResourcesFree(gpu::Renderer &renderer);
	// Draws the library's draw data through the current renderer, on its worker.
	static void RenderDrawLists(ImDrawData *data);

	// Windows.
	bool Begin(const char *name, WindowFlags flags = WindowFlags_Default);
	void End();
	bool BeginChild(const char *id, float width = 0, float height = 0, bool border = false);
	void EndChild();
	void SetNextWindowPos(float x, float y, SetCondition cond = ImGuiSetCond_Always);
	void SetNextWindowPosCenter(SetCondition cond = ImGuiSetCond_Always);
	void SetNextWindowSize(float width, float height, SetCondition cond = ImGuiSetCond_Always);
	void SetNextWindowCollapsed(bool collapsed, SetCondition cond = ImGuiSetCond_Always);
	// Values that are not finite and above 0 are ignored.
	void SetWindowFontScale(float scale);

	// Content region.
	Vector2 GetContentRegionMax();
	Vector2 GetContentRegionAvail();
	float GetContentRegionAvailWidth();
	Vector2 GetWindowContentRegionMin();
	Vector2 GetWindowContentRegionMax();
	float GetWindowContentRegionWidth();

	// Layout.
	void BeginGroup();
	void EndGroup();
	void Separator();
	void SameLine(float pos_x = 0, float spacing_w = -1);
	void Spacing();
	void Dummy(float width, float height);
	void Indent();
	void Unindent();

	// Text, shown as given (a '%' is an ordinary character).
	void Text(const char *text);
	void TextColored(const char *text, const Color &color);
	void TextDisabled(const char *text);
	void TextWrapped(const char *text);
	void LabelText(const char *label, const char *text);
	// A check box showing value; a click flips it and answers true in that frame.
	bool Checkbox(const char *label, bool &value);
	void Bullet();
	void BulletText(const char *text);

	// Trees, headers and selectables.
	bool CollapsingHeader(const char *label, bool default_open = false);
	bool TreeNode(const char *label);
	bool TreeNode(const char *id, const char *label);
	bool TreeNodeEx(const char *label, TreeNodeFlags flags);
	void TreePush(const char *id);
	void TreePop();
	void SetNextTreeNodeOpen(bool open);
	bool Selectable(const char *label, bool selected = false);

	// Menus, popups and tooltips.
	bool BeginMainMenuBar();
	void EndMainMenuBar();
	bool BeginMenuBar();
	void EndMenuBar();
	bool BeginMenu(const char *label, bool enabled = true);
	void EndMenu();
	bool MenuItem(const char *label, const char *shortcut = nullptr, bool selected = false, bool enabled = true);
	void OpenPopup(const char *id);
	bool BeginPopup(const char *id);
	void EndPopup();
	void CloseCurrentPopup();
	void SetTooltip(const char *text);
	void BeginTooltip();
	void EndTooltip();

	// Item and window queries.
	bool IsItemHovered();
	bool IsItemHoveredRect();
	bool IsItemActive();
	// False for buttons outside 0 to 4.
	bool IsItemClicked(int button = 0);
	bool IsItemVisible();
	bool IsAnyItemHovered();
	bool IsAnyItemActive();
	Vector2 GetItemRectMin();
	Vector2 GetItemRectMax();
	Vector2 GetItemRectSize();
	void SetItemAllowOverlap();
	bool IsWindowHovered();
	bool IsWindowFocused();
	bool IsRootWindowFocused();
	bool IsRootWindowOrAnyChildFocused();

	// GUI-wide settings, kept across a close and reopen of the renderer.
	float GetFontGlobalScale();
	void SetFontGlobalScale(float scale);
	bool GetFontAllowUserScaling();
	void SetFontAllowUserScaling(bool allow);
	void EnableMouseCursor(bool enable);
	MouseCursor GetMouseCursor() const;
	void SetMouseCursor(MouseCursor cursor);
	// What the frame begun at the last shown frame asks for.
	bool WantCaptureMouse();
	bool WantCaptureKeyboard();
	bool WantTextInput();
	// The library's own version text.
	const char *GetVersion();
};

// Set by start-up; null before.
DearImGui *GetDearImGui();
void SetDearImGui(DearImGui *object);

} // namespace vx
