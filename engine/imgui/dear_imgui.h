#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <cstdint>

struct ImDrawData;
struct ImGuiContext;

namespace vx {

namespace gpu {
class Renderer;
class Texture;
} // namespace gpu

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
	// The options of the text and number fields: the library's own bits. The callback bits are
	// cleared (no callback is ever given), and bits above these never reach the library.
	enum InputTextFlags : uint32_t {
		TextFlags_Default = 0,
		TextFlags_CharsDecimal = 1,
		TextFlags_CharsHexadecimal = 2,
		TextFlags_CharsUppercase = 4,
		TextFlags_CharsNoBlank = 8,
		TextFlags_AutoSelectAll = 16,
		TextFlags_EnterReturnsTrue = 32,
		TextFlags_CallbackCompletion = 64,
		TextFlags_CallbackHistory = 128,
		TextFlags_CallbackAlways = 256,
		TextFlags_CallbackCharFilter = 512,
		TextFlags_AllowTabInput = 1024,
		TextFlags_CtrlEnterForNewLine = 2048,
		TextFlags_NoHorizontalScroll = 4096,
		TextFlags_AlwaysInsertMode = 8192,
		TextFlags_ReadOnly = 16384,
		TextFlags_Password = 32768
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
	// Legacy columns: the items that follow fill count columns (at least one), NextColumn moving on.
	void Columns(int count, const char *id = nullptr, bool border = true);
	void NextColumn();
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

	// Widgets. Each puts one widget into the current window and answers what it reports; outside
	// a frame nothing is drawn and each answers what it was given (false for the clicks and
	// changes). Values given by address are edited in place, during the call only.

	// Buttons. A zero-sized invisible button takes its room and never clicks.
	bool Button(const char *label, float width = 0, float height = 0);
	bool SmallButton(const char *label);
	bool InvisibleButton(const char *id, float width = 0, float height = 0);
	// Answers the colour it was given.
	Color ColorButton(Color color, bool small_height = false, bool outline_border = true);

	// Toggles and choices. Checkbox answers the state after the call, Combo the index after it
	// (an index outside the list stays as it is until the user picks); ListBox writes the picked
	// index through `current` and answers whether it changed.
	bool Checkbox(const char *label, bool value);
	bool RadioButton(const char *label, bool active);
	int Combo(const char *label, const vector<string> &items, int current);
	bool ListBox(const char *label, const vector<string> &items, int *current);
	// The item getter of both: refuses an index that is not below the list's size as an unsigned
	// number; the text is the item's own buffer.
	static bool StringItemGetter(void *items, int index, const char **text);

	// Answers the colour after editing.
	Color ColorEdit(const char *label, Color color, bool show_alpha = true);

	// Text fields edit a copy of at most kTextCapacity bytes of the text (a longer text loses its
	// tail) and answer the whole current text at every call: the caller stores it back.
	static constexpr uint32_t kTextCapacity = 8191;
	string InputText(const char *label, const char *text, InputTextFlags flags = TextFlags_Default);
	string InputTextMultiline(const char *label, const char *text, float width = 0, float height = 0,
	                          InputTextFlags flags = TextFlags_Default);

	// Number fields answer whether the value changed. A step of 0 shows no step buttons; a
	// precision of -1 shows 3 decimals, others are taken between 0 and 15.
	bool InputFloat(const char *label, float *value, float step = 0, float step_fast = 0, int decimal_precision = -1,
	                InputTextFlags flags = TextFlags_Default);
	bool InputInt(const char *label, int *value, int step = 1, int step_fast = 100,
	              InputTextFlags flags = TextFlags_Default);
	bool InputVector2(const char *label, Vector2 *value, int decimal_precision = -1,
	                  InputTextFlags flags = TextFlags_Default);
	bool InputVector3(const char *label, Vector3 *value, int decimal_precision = -1,
	                  InputTextFlags flags = TextFlags_Default);
	bool InputVector4(const char *label, Vector4 *value, int decimal_precision = -1,
	                  InputTextFlags flags = TextFlags_Default);
	bool InputiVector2(const char *label, iVector2 *value, InputTextFlags flags = TextFlags_Default);

	// Sliders answer whether the value changed; one pair of limits holds for every component.
	// A format is used only when it holds exactly one conversion of the slider's kind (f, e or g
	// for floats, d for ints, or "%.0f" for ints, shown as "%d"); any other is replaced by the
	// default. Limits are kept within half the type's range (a NaN limit counts as 0); a power
	// other than 1 makes the slider logarithmic.
	bool SliderFloat(const char *label, float *value, float v_min, float v_max, const char *format = "%.3f",
	                 float power = 1);
	bool SliderVector2(const char *label, Vector2 *value, float v_min, float v_max, const char *format = "%.3f",
	                   float power = 1);
	bool SliderVector3(const char *label, Vector3 *value, float v_min, float v_max, const char *format = "%.3f",
	                   float power = 1);
	bool SliderVector4(const char *label, Vector4 *value, float v_min, float v_max, const char *format = "%.3f",
	                   float power = 1);
	// The value stays in radians; the slider shows and limits it in degrees.
	bool SliderAngle(const char *label, float *radians, float degrees_min = -360, float degrees_max = 360);
	bool SliderInt(const char *label, int *value, int v_min, int v_max, const char *format = "%.0f");
	bool SlideriVector2(const char *label, iVector2 *value, int v_min, int v_max, const char *format = "%.0f");

	// Plots of the values as given; without limits they scale to the values' minimum and maximum.
	void PlotLines(const char *label, const array<float> &values, float scale_min, float scale_max,
	               const char *overlay = nullptr, Vector2 graph_size = Vector2(0, 0));
	void PlotLines(const char *label, const array<float> &values, const char *overlay = nullptr,
	               Vector2 graph_size = Vector2(0, 0));
	void PlotHistogram(const char *label, const array<float> &values, float scale_min, float scale_max,
	                   const char *overlay = nullptr, Vector2 graph_size = Vector2(0, 0));
	void PlotHistogram(const char *label, const array<float> &values, const char *overlay = nullptr,
	                   Vector2 graph_size = Vector2(0, 0));
	// A width of -1 spans the available width; a null overlay shows the percentage.
	void ProgressBar(float fraction, float width = -1, float height = 0, const char *overlay = nullptr);

	// Images. The GUI holds the texture until the frame that shows it has been drawn. A null
	// texture draws nothing; its button never clicks. A colour of alpha 0 draws no border or
	// background; by default both are opaque black.
	void Image(gpu::Texture *texture, Vector2 size, Vector2 uv0 = Vector2(0, 0), Vector2 uv1 = Vector2(1, 1),
	           Color tint = Color::White, Color border = Color::Black);
	bool ImageButton(gpu::Texture *texture, Vector2 size, Vector2 uv0 = Vector2(0, 0), Vector2 uv1 = Vector2(1, 1),
	                 int frame_padding = -1, Color background = Color::Black, Color tint = Color::White);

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
