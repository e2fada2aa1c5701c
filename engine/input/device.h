#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/window/window.h"

#include <cstdint>

namespace vx::input {

// One input device: a keyboard, a mouse, a pad or a plug-in device. It keeps a current and a last
// state; Update moves the current state to the last one and reads the hardware, so edges and
// deltas describe the change between the two most recent updates. Queries take no lock.
class Device : public shared_object {
public:
	// Fixed underlying types: any 32-bit code a caller passes is a value of its enumeration, and
	// the devices answer false or 0 for the codes they do not know.
	enum Type : int32_t { TypeAny = 0, TypeKeyboard = 1, TypeMouse = 2, TypePad = 3, TypeTouch = 4, TypeHMD = 5 };

	enum KeyCode : int32_t {
		KeyLShift = 0,
		KeyRShift,
		KeyLCtrl,
		KeyRCtrl,
		KeyLAlt,
		KeyRAlt,
		KeyLWin,
		KeyRWin,
		KeyTab,
		KeyCapsLock,
		KeySpace,
		KeyBackspace,
		KeyInsert,
		KeySuppr,
		KeyHome,
		KeyEnd,
		KeyPageUp,
		KeyPageDown,
		KeyUp,
		KeyDown,
		KeyLeft,
		KeyRight,
		KeyEscape,
		KeyF1,
		KeyF2,
		KeyF3,
		KeyF4,
		KeyF5,
		KeyF6,
		KeyF7,
		KeyF8,
		KeyF9,
		KeyF10,
		KeyF11,
		KeyF12,
		KeyPrintScreen,
		KeyScrollLock,
		KeyPause,
		KeyNumLock,
		KeyReturn,
		KeyNumpad0,
		KeyNumpad1,
		KeyNumpad2,
		KeyNumpad3,
		KeyNumpad4,
		KeyNumpad5,
		KeyNumpad6,
		KeyNumpad7,
		KeyNumpad8,
		KeyNumpad9,
		KeyAdd,
		KeySub,
		KeyMul,
		KeyDiv,
		KeyEnter,
		KeyA,
		KeyB,
		KeyC,
		KeyD,
		KeyE,
		KeyF,
		KeyG,
		KeyH,
		KeyI,
		KeyJ,
		KeyK,
		KeyL,
		KeyM,
		KeyN,
		KeyO,
		KeyP,
		KeyQ,
		KeyR,
		KeyS,
		KeyT,
		KeyU,
		KeyV,
		KeyW,
		KeyX,
		KeyY,
		KeyZ,
		KeyLast
	};

	enum ButtonCode : int32_t {
		Button0 = 0,
		Button1,
		Button2,
		Button3,
		Button4,
		Button5,
		Button6,
		Button7,
		Button8,
		Button9,
		Button10,
		Button11,
		Button12,
		Button13,
		Button14,
		Button15,
		Button16,
		Button17,
		Button18,
		Button19,
		Button20,
		Button21,
		Button22,
		Button23,
		Button24,
		Button25,
		Button26,
		Button27,
		Button28,
		Button29,
		Button30,
		ButtonBack,
		ButtonStart,
		ButtonSelect,
		ButtonL1,
		ButtonL2,
		ButtonL3,
		ButtonR1,
		ButtonR2,
		ButtonR3,
		ButtonCrossUp,
		ButtonCrossDown,
		ButtonCrossLeft,
		ButtonCrossRight,
		ButtonLast
	};

	enum InputCode : int32_t {
		InputAxisX = 0,
		InputAxisY,
		InputAxisZ,
		InputAxisS,
		InputAxisT,
		InputAxisR,
		InputRotX,
		InputRotY,
		InputRotZ,
		InputRotS,
		InputRotT,
		InputRotR,
		InputButton0,
		InputButton1,
		InputButton2,
		InputButton3,
		InputButton4,
		InputButton5,
		InputButton6,
		InputButton7,
		InputButton8,
		InputButton9,
		InputButton10,
		InputButton11,
		InputButton12,
		InputButton13,
		InputButton14,
		InputButton15,
		InputLast
	};

	enum Effect : int32_t { Vibrate = 0, VibrateLeft, VibrateRight, ConstantForce };

	enum MatrixCode : int32_t { MatrixHead = 0 };

	virtual Type GetType() const = 0;
	virtual const char *GetName() const = 0;

	// Moves the current state to the last one, then reads the hardware; the window gives the
	// frame of reference of positions.
	virtual void Update(Window::Handle window) = 0;

	virtual bool IsDown(KeyCode) const { return false; }
	virtual bool WasDown(KeyCode) const { return false; }
	virtual bool IsButtonDown(ButtonCode) const { return false; }
	virtual bool WasButtonDown(ButtonCode) const { return false; }
	virtual float GetValue(InputCode) const { return 0; }
	virtual float GetLastValue(InputCode) const { return 0; }
	// min and max are written only when the device reports that input.
	virtual bool GetValueRange(InputCode, float &, float &) const { return false; }
	virtual Matrix4 GetMatrix(MatrixCode) const { return Matrix4(); }
	// Makes the last state equal to the current one: the next queries see no change.
	virtual void SyncLastState() = 0;
	virtual bool SetValue(InputCode, float) { return false; }
	virtual bool SetEffect(Effect, float) { return false; }

	float GetDelta(InputCode code) const { return GetValue(code) - GetLastValue(code); }
	bool WasPressed(KeyCode key) const { return !WasDown(key) && IsDown(key); }
	bool WasReleased(KeyCode key) const { return WasDown(key) && !IsDown(key); }
	bool WasButtonPressed(ButtonCode button) const { return !WasButtonDown(button) && IsButtonDown(button); }
	bool WasButtonReleased(ButtonCode button) const { return WasButtonDown(button) && !IsButtonDown(button); }
};

} // namespace vx::input
