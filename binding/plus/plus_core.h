/*
 * Sorts members of Plus into six Family types, which plus.cpp passes to the Lua class. Most
 * entries point straight at a Plus member; the small functions of plus_core step in where a Lua
 * state is needed, a parameter is left out or a colour may come as a table. Pick names one C++
 * signature of RenderInit or SetCamera3D, because the address of an overloaded member is ambiguous
 * without it. Defaults fill parameters from the end: the number form of SetCamera3D has nine
 * floats and six defaults, so a script must give the first three.
 */
#pragma once

// The Plus members of the core: renderer set-up, the frame cycle and render state, the 3D camera,
// input and clock shortcuts. Each family is one group of the class's method table, listed in
// binding/plus/plus.cpp in the table's order.

#include "binding/foundation/task_workers.h"
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "engine/task_system/task_system.h"

namespace vx::binding::plus_core {

// Refused, as the task system's own CreateWorkers is, while a renderer is open on this thread.
inline void CreateWorkers(Plus &, lua_State *L) {
	// The Plus argument is unnamed because the work goes to the task system, not to the helper
	// object; it is there only to give the function the shape of a method. Without a task system
	// the call does nothing and raises nothing. The Lua state is passed on so that a refusal can
	// be raised as a Lua error.
	if (task_system *tasks = GetTaskSystem())
		CreateTaskWorkersOrRaise(L, *tasks);
}

// The aa form without its last parameter, so that the form taking debug can be chosen by its own
// tests (a number at argument 4 and a boolean at argument 6).
inline bool RenderInitAA(Plus &plus, int width, int height, int aa, Window::Visibility visibility) {
	// Lua counts the object as argument 1, so width is 2, height 3, aa 4, visibility 5 and debug
	// 6. RenderInit(1280, 720) therefore arrives here with aa 1 and Windowed from the Defaults, as
	// the title form needs at least three arguments after the object. Passing aa as an int picks
	// the engine's number form, since an int variable does not convert to const char *.
	return plus.RenderInit(width, height, aa, visibility);
}

// The parameter type does the conversion, so a table of numbers works as well as a Color, which
// binding Plus::Clear directly would not offer.
inline void Clear(Plus &plus, ColorArgOf<"vx::Color"> color) { plus.Clear(color); }
// Passes no colour at all, so the engine's own choice applies and is not repeated here.
inline void ClearBlack(Plus &plus) { plus.Clear(); }

} // namespace vx::binding::plus_core

namespace vx::binding {

using PlusSetUp = Family<Method<"CreateWorkers", &plus_core::CreateWorkers>,
                         Method<"DeleteWorkers", &Plus::DeleteWorkers>,
                         Method<"MountFilePath", &Plus::MountFilePath>,
                         Method<"GetRenderer", &Plus::GetRenderer>,
                         Method<"GetRendererAsync", &Plus::GetRendererAsync>,
                         Method<"GetRenderSystem", &Plus::GetRenderSystem>,
                         Method<"GetRenderSystemAsync", &Plus::GetRenderSystemAsync>,
                         Method<"HasOutputWindow", &Plus::HasOutputWindow>>;

using PlusAppEnd = Family<Method<"IsAppEnded", &Plus::IsAppEnded, Defaults<Plus::EndOnAny>>>;

using PlusRenderInit =
    Family<Overloads<"RenderInit",
                     Form<Pick<bool(int, int, int, Window::Visibility, bool)>(&Plus::RenderInit),
                          When<IsNumber(4), IsBoolean(6)>>,
                     Form<&plus_core::RenderInitAA, Defaults<1, Window::Windowed>>,
                     Form<Pick<bool(int, int, const char *, int, Window::Visibility, bool)>(&Plus::RenderInit),
                          Defaults<1, Window::Windowed, false>>>,
           Method<"RenderUninit", &Plus::RenderUninit>,
           Method<"InitExtern", &Plus::InitExtern>,
           Method<"UninitExtern", &Plus::UninitExtern>>;

using PlusFrame = Family<Method<"Set2DOriginIsTopLeft", &Plus::Set2DOriginIsTopLeft>,
                         Method<"Commit2D", &Plus::Commit2D>,
                         Method<"Commit3D", &Plus::Commit3D>,
                         Method<"GetScreenWidth", &Plus::GetScreenWidth>,
                         Method<"GetScreenHeight", &Plus::GetScreenHeight>,
                         Method<"Flip", &Plus::Flip>,
                         Method<"SetBlend2D", &Plus::SetBlend2D>,
                         Method<"GetBlend2D", &Plus::GetBlend2D>,
                         Method<"SetBlend3D", &Plus::SetBlend3D>,
                         Method<"GetBlend3D", &Plus::GetBlend3D>,
                         Method<"SetDepthTest2D", &Plus::SetDepthTest2D>,
                         Method<"GetDepthTest2D", &Plus::GetDepthTest2D>,
                         Method<"SetDepthWrite2D", &Plus::SetDepthWrite2D>,
                         Method<"GetDepthWrite2D", &Plus::GetDepthWrite2D>,
                         Method<"SetDepthTest3D", &Plus::SetDepthTest3D>,
                         Method<"GetDepthTest3D", &Plus::GetDepthTest3D>,
                         Method<"SetDepthWrite3D", &Plus::SetDepthWrite3D>,
                         Method<"GetDepthWrite3D", &Plus::GetDepthWrite3D>,
                         Overloads<"Clear", Form<&plus_core::Clear>, Form<&plus_core::ClearBlack>>>;

using PlusCamera =
    Family<Overloads<"SetCamera3D",
                     Form<Pick<void(float, float, float, float, float, float, float, float, float)>(&Plus::SetCamera3D),
                          Defaults<0.f, 0.f, 0.f, 60.f, 0.1f, 1000.f>>,
                     Form<Pick<void(const Matrix4 &, const Matrix44 &)>(&Plus::SetCamera3D)>>,
           Method<"GetCamera3DMatrix", &Plus::GetCamera3DMatrix>,
           Method<"GetCamera3DProjectionMatrix", &Plus::GetCamera3DProjectionMatrix>>;

using PlusInput = Family<Method<"GetMouse", &Plus::GetMouse>,
                         Method<"GetKeyboard", &Plus::GetKeyboard>,
                         Method<"GetMousePos", &Plus::GetMousePos, Outs<1, 2>>,
                         Method<"GetMouseDt", &Plus::GetMouseDt, Outs<1, 2>>,
                         Method<"MouseButtonDown", &Plus::MouseButtonDown, Defaults<input::Device::Button0>>,
                         Method<"KeyDown", &Plus::KeyDown>,
                         Method<"KeyPress", &Plus::KeyPress>,
                         Method<"KeyReleased", &Plus::KeyReleased>,
                         Method<"ResetClock", &Plus::ResetClock>,
                         Method<"UpdateClock", &Plus::UpdateClock>,
                         Method<"GetClockDt", &Plus::GetClockDt>>;

} // namespace vx::binding
