// The Lua class DearImGui: the process's GUI object, reached through GetDearImGui. Scripts can
// neither make one (no constructor) nor free it (collecting a box leaves the object alone), and a
// method called on nil raises the argument error instead of reaching the object. Every argument
// is checked before the call, so a refused call leaves nothing open in the GUI frame; what the
// object is then given that the library would abort on, it mends or refuses itself.
#include "binding/imgui/dear_imgui_widgets.h"
#include "binding/imgui/dear_imgui_windows.h"
#include "binding/imgui/imgui_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using D = DearImGui;

// The options of windows, text fields, cursors, set conditions and tree nodes, also members of
// the module as "DearImGui_<name>".
using GuiConstants = Family<Constant<"WindowFlags_Default", D::WindowFlags_Default>,
                            Constant<"WindowFlags_NoTitleBar", D::WindowFlags_NoTitleBar>,
                            Constant<"WindowFlags_NoResize", D::WindowFlags_NoResize>,
                            Constant<"WindowFlags_NoMove", D::WindowFlags_NoMove>,
                            Constant<"WindowFlags_NoScrollbar", D::WindowFlags_NoScrollbar>,
                            Constant<"WindowFlags_NoScrollWithMouse", D::WindowFlags_NoScrollWithMouse>,
                            Constant<"WindowFlags_NoCollapse", D::WindowFlags_NoCollapse>,
                            Constant<"WindowFlags_AlwaysAutoResize", D::WindowFlags_AlwaysAutoResize>,
                            Constant<"WindowFlags_ShowBorders", D::WindowFlags_ShowBorders>,
                            Constant<"WindowFlags_NoSavedSettings", D::WindowFlags_NoSavedSettings>,
                            Constant<"WindowFlags_NoInputs", D::WindowFlags_NoInputs>,
                            Constant<"WindowFlags_MenuBar", D::WindowFlags_MenuBar>,
                            Constant<"WindowFlags_HorizontalScrollbar", D::WindowFlags_HorizontalScrollbar>,
                            Constant<"WindowFlags_NoFocusOnAppearing", D::WindowFlags_NoFocusOnAppearing>,
                            Constant<"WindowFlags_NoBringToFrontOnFocus", D::WindowFlags_NoBringToFrontOnFocus>,
                            Constant<"WindowFlags_AlwaysVerticalScrollbar", D::WindowFlags_AlwaysVerticalScrollbar>,
                            Constant<"WindowFlags_AlwaysHorizontalScrollbar", D::WindowFlags_AlwaysHorizontalScrollbar>,
                            Constant<"WindowFlags_AlwaysUseWindowPadding", D::WindowFlags_AlwaysUseWindowPadding>,
                            Constant<"TextFlags_Default", D::TextFlags_Default>,
                            Constant<"TextFlags_CharsDecimal", D::TextFlags_CharsDecimal>,
                            Constant<"TextFlags_CharsHexadecimal", D::TextFlags_CharsHexadecimal>,
                            Constant<"TextFlags_CharsUppercase", D::TextFlags_CharsUppercase>,
                            Constant<"TextFlags_CharsNoBlank", D::TextFlags_CharsNoBlank>,
                            Constant<"TextFlags_AutoSelectAll", D::TextFlags_AutoSelectAll>,
                            Constant<"TextFlags_EnterReturnsTrue", D::TextFlags_EnterReturnsTrue>,
                            Constant<"TextFlags_CallbackCompletion", D::TextFlags_CallbackCompletion>,
                            Constant<"TextFlags_CallbackHistory", D::TextFlags_CallbackHistory>,
                            Constant<"TextFlags_CallbackAlways", D::TextFlags_CallbackAlways>,
                            Constant<"TextFlags_CallbackCharFilter", D::TextFlags_CallbackCharFilter>,
                            Constant<"TextFlags_AllowTabInput", D::TextFlags_AllowTabInput>,
                            Constant<"TextFlags_CtrlEnterForNewLine", D::TextFlags_CtrlEnterForNewLine>,
                            Constant<"TextFlags_NoHorizontalScroll", D::TextFlags_NoHorizontalScroll>,
                            Constant<"TextFlags_AlwaysInsertMode", D::TextFlags_AlwaysInsertMode>,
                            Constant<"TextFlags_ReadOnly", D::TextFlags_ReadOnly>,
                            Constant<"TextFlags_Password", D::TextFlags_Password>,
                            Constant<"ImGuiMouseCursor_Arrow", D::ImGuiMouseCursor_Arrow>,
                            Constant<"ImGuiMouseCursor_TextInput", D::ImGuiMouseCursor_TextInput>,
                            Constant<"ImGuiMouseCursor_Move", D::ImGuiMouseCursor_Move>,
                            Constant<"ImGuiMouseCursor_ResizeNS", D::ImGuiMouseCursor_ResizeNS>,
                            Constant<"ImGuiMouseCursor_ResizeEW", D::ImGuiMouseCursor_ResizeEW>,
                            Constant<"ImGuiMouseCursor_ResizeNESW", D::ImGuiMouseCursor_ResizeNESW>,
                            Constant<"ImGuiMouseCursor_ResizeNWSE", D::ImGuiMouseCursor_ResizeNWSE>,
                            Constant<"ImGuiSetCond_Always", D::ImGuiSetCond_Always>,
                            Constant<"ImGuiSetCond_Once", D::ImGuiSetCond_Once>,
                            Constant<"ImGuiSetCond_FirstUseEver", D::ImGuiSetCond_FirstUseEver>,
                            Constant<"ImGuiSetCond_Appearing", D::ImGuiSetCond_Appearing>,
                            Constant<"ImGuiTreeNodeFlags_Selected", D::ImGuiTreeNodeFlags_Selected>,
                            Constant<"ImGuiTreeNodeFlags_Framed", D::ImGuiTreeNodeFlags_Framed>,
                            Constant<"ImGuiTreeNodeFlags_AllowOverlapMode", D::ImGuiTreeNodeFlags_AllowOverlapMode>,
                            Constant<"ImGuiTreeNodeFlags_NoTreePushOnOpen", D::ImGuiTreeNodeFlags_NoTreePushOnOpen>,
                            Constant<"ImGuiTreeNodeFlags_NoAutoOpenOnLog", D::ImGuiTreeNodeFlags_NoAutoOpenOnLog>,
                            Constant<"ImGuiTreeNodeFlags_DefaultOpen", D::ImGuiTreeNodeFlags_DefaultOpen>,
                            Constant<"ImGuiTreeNodeFlags_OpenOnDoubleClick", D::ImGuiTreeNodeFlags_OpenOnDoubleClick>,
                            Constant<"ImGuiTreeNodeFlags_OpenOnArrow", D::ImGuiTreeNodeFlags_OpenOnArrow>,
                            Constant<"ImGuiTreeNodeFlags_Leaf", D::ImGuiTreeNodeFlags_Leaf>,
                            Constant<"ImGuiTreeNodeFlags_Bullet", D::ImGuiTreeNodeFlags_Bullet>>;

// The method table in its order.
using DearImGuiClass = Class<DearImGui,
                             Destructor<nullptr>,
                             GuiSettings,
                             GuiWindows,
                             GuiLayout,
                             GuiButtons,
                             GuiHeader,
                             GuiWidgets,
                             GuiTrees,
                             GuiListBox,
                             GuiMenus,
                             GuiQueries,
                             GuiConstants>;

// The sum follows the groups in list order: 5 settings, 15 windows, 15 layout, 3 buttons, 1
// header, 25 widgets, 6 trees, 1 list box, 14 menus and 24 queries make 109. An overloaded name
// counts once however many forms it has, so TreeNode and the two plots add three, and the null
// destructor adds nothing. Whoever adds or drops a method in a group must change this number too,
// or the build stops. The check sees only the total: two methods swapped, or one replaced by
// another, still pass, so the order has to be kept by hand.
static_assert(DearImGuiClass::methods.size() == 109, "the GUI object's methods");
// The constants come from GuiConstants alone: 18 window flags, 17 text flags, 7 mouse cursors, 4
// set conditions and 10 tree node flags make 56. The three sets that begin with ImGui carry that
// prefix in their script names, while window and text flags do not. Each name is a string written
// beside its enumerator, so a name paired with the wrong enumerator still compiles and still
// counts as one; compare the two halves of a line when editing it. A value changed in the
// DearImGui enums reaches scripts without any edit here, because the enumerators are used and not
// their numbers.
static_assert(DearImGuiClass::constants.size() == 56, "the GUI's option constants");

} // namespace

// This stands outside the unnamed namespace so that other files can link to the name, while the
// long class type stays local to this one. It is a reference to the static record of the class
// template, not a copy, so whatever is done through it happens to the one record. Binding a
// reference to a static object needs no code at start-up, so an initialiser in another file can
// already take the record's address, whichever file is initialised first. Using the record here
// also makes the compiler instantiate it; the two checks above name only the method and constant
// tables.
ClassRecord &dear_imgui_class = DearImGuiClass::record;

} // namespace vx::binding
