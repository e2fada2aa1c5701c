// The camera controllers' Update, 10,000 calls per iteration with W, left Shift and the left
// button held and the cursor moving, against the same arithmetic written out over the same
// devices. Every allocation of the program is counted: "allocations" is the number made per
// iteration, which must be 0.
#include "engine/input/input_system.h"
#include "engine/math/matrix3.h"
#include "engine/plus/fps_controller.h"
#include "engine/plus/orbital_controller.h"

#include "bench/counted_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using vx::bench::allocations;

} // namespace

namespace {

using vx::input::Device;

// A keyboard with W and left Shift down and a mouse moving 3 pixels right and 2 up per update,
// its left button down and the wheel one notch away.
class HeldDevice : public Device {
public:
	explicit HeldDevice(Type type) : type(type) {}
	Type GetType() const override { return type; }
	const char *GetName() const override { return type == TypeKeyboard ? "keyboard" : "mouse"; }
	void Update(vx::Window::Handle) override {}
	void SyncLastState() override {}
	bool IsDown(KeyCode key) const override { return key == KeyW || key == KeyLShift; }
	bool IsButtonDown(ButtonCode button) const override { return button == Button0; }
	float GetValue(InputCode code) const override { return code == InputAxisX ? 103 : code == InputAxisY ? 52 : 1; }
	float GetLastValue(InputCode code) const override { return code == InputAxisX ? 100 : code == InputAxisY ? 50 : 1; }

private:
	Type type;
};

class HeldInput : public vx::input::System {
public:
	void Update() override {}
	void SetWindow(vx::Window::Handle) override {}
	vx::Window::Handle GetWindow() const override { return nullptr; }
	void GetDevices(vx::vector<vx::input::DeviceDesc> &) const override {}
	Device *GetDevice(const char *id) override {
		return std::strcmp(id, "keyboard") == 0 ? &keyboard : std::strcmp(id, "mouse") == 0 ? &mouse : nullptr;
	}
	HeldDevice keyboard{Device::TypeKeyboard};
	HeldDevice mouse{Device::TypeMouse};
};

HeldInput &Input() {
	static HeldInput *input = [] {
		auto *made = new HeldInput;
		vx::input::SetInputSystem(made);
		return made;
	}();
	return *input;
}

constexpr int kCalls = 10000;
// Small enough that nothing overflows over a long run: the controllers are remade each iteration.
const vx::time kDt(0, 1000);

void Report(benchmark::State &state, uint64_t before) {
	state.counters["allocations"] = double(allocations.load() - before) / double(state.iterations());
	state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_FPSControllerUpdate(benchmark::State &state) {
	Input();
	const uint64_t before = allocations.load();
	for (auto _ : state) {
		vx::FPSController fps;
		fps.SetSmoothFactor(0.5f, 0.5f);
		for (int i = 0; i < kCalls; ++i)
			fps.Update(kDt);
		benchmark::DoNotOptimize(fps.GetPos());
	}
	Report(state, before);
}
BENCHMARK(BM_FPSControllerUpdate);

// The same steps over the same devices, without the GUI test and with the devices at hand.
void BM_YardstickFPSArithmetic(benchmark::State &state) {
	HeldInput &input = Input();
	Device &keyboard = input.keyboard, &mouse = input.mouse;
	const uint64_t before = allocations.load();
	for (auto _ : state) {
		vx::Vector3 pos(0, 0, 0), rot(0, 0, 0), target_pos(0, 0, 0), target_rot(0, 0, 0);
		for (int i = 0; i < kCalls; ++i) {
			const float t = float(kDt.sec) + float(kDt.ns) * 1e-9f;
			const vx::Matrix3 axes = vx::Matrix3::FromEuler(rot);
			vx::Vector3 move(0, 0, 0);
			if (keyboard.IsDown(Device::KeyUp) || keyboard.IsDown(Device::KeyZ) || keyboard.IsDown(Device::KeyW))
				move = axes.GetZ();
			else if (keyboard.IsDown(Device::KeyDown) || keyboard.IsDown(Device::KeyS))
				move = axes.GetZ() * -1.f;
			if (keyboard.IsDown(Device::KeyLeft) || keyboard.IsDown(Device::KeyQ) || keyboard.IsDown(Device::KeyA))
				move = move - axes.GetX();
			else if (keyboard.IsDown(Device::KeyRight) || keyboard.IsDown(Device::KeyD))
				move = move + axes.GetX();
			const float step = keyboard.IsDown(Device::KeyLShift) ? 40.f : 10.f;
			target_pos = target_pos + move * t * step;
			if (mouse.IsButtonDown(Device::Button0)) {
				target_rot.y += mouse.GetDelta(Device::InputAxisX) * 0.005f;
				target_rot.x = std::fmax(
				    -3.1415927f, std::fmin(3.1415927f, target_rot.x - mouse.GetDelta(Device::InputAxisY) * 0.005f));
			}
			pos = target_pos * 0.5f + pos * 0.5f;
			rot = target_rot * 0.5f + rot * 0.5f;
		}
		benchmark::DoNotOptimize(pos);
	}
	Report(state, before);
}
BENCHMARK(BM_YardstickFPSArithmetic);

void BM_OrbitalControllerUpdate(benchmark::State &state) {
	Input();
	const uint64_t before = allocations.load();
	for (auto _ : state) {
		vx::OrbitalController orbit;
		for (int i = 0; i < kCalls; ++i)
			orbit.Update(kDt);
		benchmark::DoNotOptimize(orbit);
	}
	Report(state, before);
}
BENCHMARK(BM_OrbitalControllerUpdate);

void BM_YardstickOrbitalArithmetic(benchmark::State &state) {
	Device &mouse = Input().mouse;
	const uint64_t before = allocations.load();
	for (auto _ : state) {
		vx::Matrix3 rotation = vx::Matrix3::Identity;
		float distance = 10;
		for (int i = 0; i < kCalls; ++i) {
			const float t = float(kDt.sec) + float(kDt.ns) * 1e-9f;
			if (mouse.IsButtonDown(Device::Button0)) {
				const vx::Matrix3 x = vx::Matrix3::RotationMatrixXAxis(mouse.GetDelta(Device::InputAxisY) * 2.5f * t);
				const vx::Matrix3 y = vx::Matrix3::RotationMatrixYAxis(mouse.GetDelta(Device::InputAxisX) * 2.5f * t);
				rotation = y * rotation * x;
			}
			const float wheel = mouse.GetValue(Device::InputRotY);
			if (wheel != 0) {
				const float k = std::fabs(wheel) * 20 * t + 1;
				distance = wheel > 0 ? distance / k : distance * k;
				if (!(distance >= 1))
					distance = 1;
			}
		}
		benchmark::DoNotOptimize(rotation);
		benchmark::DoNotOptimize(distance);
	}
	Report(state, before);
}
BENCHMARK(BM_YardstickOrbitalArithmetic);

} // namespace
