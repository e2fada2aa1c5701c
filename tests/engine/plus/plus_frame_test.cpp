// The Plus frame cycle on real pixels: items put straight into the two engines, drawn by Flip and
// the commits, read back from the shown frame; the 3D camera; the end conditions and the debugger
// chord on injected events; and every frame call on a Plus without a renderer.
#include "tests/engine/plus/plus_fixture.h"

#include "engine/imgui/debugger_switch.h"
#include "engine/math/projection.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using vx::Color;
using vx::Matrix4;
using vx::Matrix44;
using vx::Picture;
using vx::Plus;
using vx::shared_ptr;
using vx::test::PlusFixture;
using vx::test::PushKey;

// Runs whole frames and compares the shown pixels and the Plus state with exact expectations.
// Quads are queued in engine_2d or engine_3d, a commit or Flip draws them, and the frame is
// captured and read byte by byte. The pixel cases are free functions taking the fixture by
// reference, so two fixtures that differ in task workers share each body. The remaining tests use
// the plain fixture, some without a renderer, or one that injects window and key events, where a
// key needs two flips before its effect can be checked.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1);

// An untextured quad of one colour over the rectangle, at depth z.
void Quad(vx::render::SimpleGraphicEngine &engine, float sx, float sy, float ex, float ey, float z, const Color &c) {
	// The corners run (sx, sy), (sx, ey), (ex, ey), (ex, sy), so swapping sx and ex in a call
	// gives the same rectangle with the opposite winding. With one colour at all four corners, any
	// covered pixel can be sampled.
	engine.Quad(sx, sy, z, sx, ey, z, ex, ey, z, ex, sy, z, 0, 0, 1, 1, nullptr, c, c, c, c);
}

// Compares bits, not values: 0 and -0 differ, and there is no tolerance. An expected matrix must
// therefore come from the same function with identically rounded arguments.
bool Same(const Matrix44 &a, const Matrix44 &b) { return std::memcmp(a.e, b.e, sizeof a.e) == 0; }

// Bytes of one pixel of a picture read top row first.
struct Rgba {
	uint8_t r, g, b, a;
	bool operator==(const Rgba &) const = default;
};
Rgba At(const Picture &picture, uint32_t x, uint32_t y) {
	// Reads four bytes per pixel, and does no bounds check of its own, so x and y must lie inside
	// the picture.
	const auto *p = static_cast<const uint8_t *>(picture.GetPixelAddress(x, y));
	return {p[0], p[1], p[2], p[3]};
}
// Lets gtest print a mismatch as numbers; without the int casts the stream would write the bytes
// as characters.
std::ostream &operator<<(std::ostream &out, const Rgba &c) {
	return out << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}
const Rgba kBlackBytes{0, 0, 0, 255}, kRedBytes{255, 0, 0, 255}, kGreenBytes{0, 255, 0, 255},
    kWhiteBytes{255, 255, 255, 255};

// Each case runs once without task workers and once with workers made before RenderInit.
class PlusFrame : public PlusFixture {
public:
	using PlusFixture::plus;
	// The frame shown by the last flip.
	Picture Shown() {
		// The capture is asynchronous: get() waits for its result, so the picture is filled before
		// it is copied out.
		shared_ptr<Picture> picture(new Picture);
		EXPECT_TRUE(plus.GetRendererAsync()->CaptureFramebuffer(picture.get()).get());
		return *picture;
	}
	// Init is protected in PlusFixture; this public forwarder, like the using declaration for
	// plus, lets the free case functions reach it.
	bool Reinit() { return Init(); }

protected:
	virtual bool Workers() const { return false; }
	void SetUp() override {
		PlusFixture::SetUp();
		// Workers() is called from SetUp rather than a constructor, so the override in the derived
		// fixture is the one that answers.
		if (Workers())
			plus.CreateWorkers();
		ASSERT_TRUE(Init());
	}
};

class PlusFrameOnWorkers : public PlusFrame {
protected:
	bool Workers() const override { return true; }
};

void ClearShowsTheColourAndFlipMeasuresTheWindow(PlusFrame &f) {
	// RenderInit alone leaves the screen size at 0; the first Flip sets it to the window's 64 by
	// 48.
	EXPECT_EQ(f.plus.GetScreenWidth(), 0);
	EXPECT_EQ(f.plus.GetScreenHeight(), 0);
	f.plus.Clear(Color(0.2f, 0.4f, 0.6f, 1));
	f.plus.Flip();
	EXPECT_EQ(f.plus.GetScreenWidth(), 64);
	EXPECT_EQ(f.plus.GetScreenHeight(), 48);
	// The channels scale by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
	EXPECT_TRUE(vx::test::Filled(f.Shown(), 51, 102, 153, 255));
	f.plus.Clear();
	f.plus.Flip();
	EXPECT_TRUE(vx::test::Filled(f.Shown(), 0, 0, 0, 255)) << "the default colour is opaque black";
	const vx::fRect viewport = f.plus.GetRendererAsync()->GetViewport().get();
	EXPECT_EQ(viewport.ex, 64.f);
	EXPECT_EQ(viewport.ey, 48.f);
}

void TheTwoDimensionalOriginFollowsTheFlag(PlusFrame &f) {
	struct Case {
		bool top_left;
		uint32_t lit_y, dark_y; // rows of the shown frame, counted from the top
	};
	// The quad covers y from 0 to 8. With the origin at the bottom left that is rows 40 to 47 of
	// the shown frame, so row 44 is lit and row 3 dark; with the origin at the top left it is rows
	// 0 to 7, and the two swap.
	for (const Case c : {Case{false, 44, 3}, Case{true, 3, 44}}) {
		SCOPED_TRACE(c.top_left);
		f.plus.Set2DOriginIsTopLeft(c.top_left);
		f.plus.Clear();
		Quad(f.plus.engine_2d, 0, 0, 8, 8, 0, Color::White);
		f.plus.Flip();
		const Picture frame = f.Shown();
		EXPECT_EQ(At(frame, 3, c.lit_y), kWhiteBytes);
		EXPECT_EQ(At(frame, 3, c.dark_y), kBlackBytes);
		EXPECT_EQ(At(frame, 12, c.lit_y), kBlackBytes) << "the quad is 8 pixels wide";
	}
}

void AThreeDimensionalQuadSeenThroughTheCameraCoversTheCentre(PlusFrame &f) {
	// The camera is 5 units from the quad. A 60 degree view is about 2.9 units high on each side
	// of the axis there, so the quad's half side of 1 reaches about 8 pixels from the centre, well
	// short of pixel (1, 1).
	f.plus.SetCamera3D(0, 0, -5);
	for (int frame = 0; frame < 2; ++frame) {
		SCOPED_TRACE(frame); // the second frame runs under the cull function the first 2D commit left
		f.plus.Clear();
		// Both windings, so that whichever the cull function keeps is drawn.
		Quad(f.plus.engine_3d, -1, -1, 1, 1, 0, kRed);
		Quad(f.plus.engine_3d, 1, -1, -1, 1, 0, kRed);
		f.plus.Flip();
		const Picture shown = f.Shown();
		EXPECT_EQ(At(shown, 32, 24), kRedBytes);
		EXPECT_EQ(At(shown, 1, 1), kBlackBytes);
	}
}

void TwoDimensionalItemsWithoutDepthTestCoverNearerThreeDimensionalOnes(PlusFrame &f) {
	f.plus.SetCamera3D(0, 0, -5);
	f.plus.Clear();
	// At z -4 the quad is 1 unit from the camera, where half the view is about 0.58 high and 0.77
	// wide, so a half side of 1 overfills it.
	Quad(f.plus.engine_3d, -1, -1, 1, 1, -4, kRed);
	Quad(f.plus.engine_3d, 1, -1, -1, 1, -4, kRed);
	// With its depth test off, the green quad shows on top because it is drawn after the 3D items,
	// not because of its depth 0.5.
	Quad(f.plus.engine_2d, 24, 16, 40, 32, 0.5f, kGreen);
	f.plus.Flip();
	const Picture shown = f.Shown();
	EXPECT_EQ(At(shown, 32, 24), kGreenBytes);
	EXPECT_EQ(At(shown, 20, 24), kRedBytes) << "the 3D quad fills the view around the 2D one";
}

void ACommitDrawsItsItemsOnceWhateverFollows(PlusFrame &f) {
	f.plus.Clear();
	// Additive blending makes a repeated draw visible: 0.25 over black gives about 64 once, 128
	// twice and 191 three times. Under opaque blending a second draw would leave the same colour.
	f.plus.SetBlend2D(vx::render::BlendAdditive);
	Quad(f.plus.engine_2d, 0, 0, 64, 48, 0, Color(0.25f, 0, 0, 1));
	f.plus.Commit2D();
	f.plus.Commit2D();
	f.plus.Commit3D();
	f.plus.Flip();
	EXPECT_NEAR(At(f.Shown(), 32, 24).r, 64, 1) << "added once, not twice or three times";
	EXPECT_EQ(f.plus.engine_2d.GetBatchCount(), 0u);
}

void AfterRenderUninitPendingItemsAreDroppedAndFrameCallsDoNothing(PlusFrame &f) {
	Quad(f.plus.engine_2d, 0, 0, 8, 8, 0, Color::White);
	Quad(f.plus.engine_3d, 0, 0, 8, 8, 0, Color::White);
	f.plus.RenderUninit();
	// RenderUninit empties both engines, unlike a commit without a renderer, which leaves the
	// items queued.
	EXPECT_EQ(f.plus.engine_2d.GetBatchCount(), 0u);
	EXPECT_EQ(f.plus.engine_3d.GetBatchCount(), 0u);
	f.plus.Clear();
	f.plus.Flip();
	f.plus.Commit2D();
	f.plus.Commit3D();
	EXPECT_TRUE(f.plus.IsAppEnded());
	// The same Plus object must open again after RenderUninit; a leftover white quad would then
	// break the all-black check below.
	ASSERT_TRUE(f.Reinit());
	f.plus.Clear();
	f.plus.Flip();
	EXPECT_TRUE(vx::test::Filled(f.Shown(), 0, 0, 0, 255)) << "nothing of the old items reaches the new renderer";
}

// Inside a test body the case name resolves to the free function, since gtest's generated class
// has a longer name. The two tests of a pair differ only in what Workers() returns.
TEST_F(PlusFrame, ClearShowsTheColourAndFlipMeasuresTheWindow) { ClearShowsTheColourAndFlipMeasuresTheWindow(*this); }
TEST_F(PlusFrameOnWorkers, ClearShowsTheColourAndFlipMeasuresTheWindow) {
	ClearShowsTheColourAndFlipMeasuresTheWindow(*this);
}
TEST_F(PlusFrame, TheTwoDimensionalOriginFollowsTheFlag) { TheTwoDimensionalOriginFollowsTheFlag(*this); }
TEST_F(PlusFrameOnWorkers, TheTwoDimensionalOriginFollowsTheFlag) { TheTwoDimensionalOriginFollowsTheFlag(*this); }
TEST_F(PlusFrame, AThreeDimensionalQuadSeenThroughTheCameraCoversTheCentre) {
	AThreeDimensionalQuadSeenThroughTheCameraCoversTheCentre(*this);
}
TEST_F(PlusFrameOnWorkers, AThreeDimensionalQuadSeenThroughTheCameraCoversTheCentre) {
	AThreeDimensionalQuadSeenThroughTheCameraCoversTheCentre(*this);
}
TEST_F(PlusFrame, TwoDimensionalItemsWithoutDepthTestCoverNearerThreeDimensionalOnes) {
	TwoDimensionalItemsWithoutDepthTestCoverNearerThreeDimensionalOnes(*this);
}
TEST_F(PlusFrameOnWorkers, TwoDimensionalItemsWithoutDepthTestCoverNearerThreeDimensionalOnes) {
	TwoDimensionalItemsWithoutDepthTestCoverNearerThreeDimensionalOnes(*this);
}
TEST_F(PlusFrame, ACommitDrawsItsItemsOnceWhateverFollows) { ACommitDrawsItsItemsOnceWhateverFollows(*this); }
TEST_F(PlusFrameOnWorkers, ACommitDrawsItsItemsOnceWhateverFollows) { ACommitDrawsItsItemsOnceWhateverFollows(*this); }
TEST_F(PlusFrame, AfterRenderUninitPendingItemsAreDroppedAndFrameCallsDoNothing) {
	AfterRenderUninitPendingItemsAreDroppedAndFrameCallsDoNothing(*this);
}
TEST_F(PlusFrameOnWorkers, AfterRenderUninitPendingItemsAreDroppedAndFrameCallsDoNothing) {
	AfterRenderUninitPendingItemsAreDroppedAndFrameCallsDoNothing(*this);
}

// Without a renderer nothing is queued, the items stay in their engines, and the window counts as
// closed.
TEST_F(PlusFixture, WithoutARendererTheFrameCallsDoNothing) {
	Quad(plus.engine_2d, 0, 0, 8, 8, 0, Color::White);
	Quad(plus.engine_3d, 0, 0, 8, 8, 0, Color::White);
	plus.Clear(kRed);
	plus.Commit2D();
	plus.Commit3D();
	plus.Flip();
	// One quad makes one batch, so a count of 1 shows that neither the commit nor Flip consumed
	// it.
	EXPECT_EQ(plus.engine_2d.GetBatchCount(), 1u);
	EXPECT_EQ(plus.engine_3d.GetBatchCount(), 1u);
	EXPECT_EQ(plus.GetScreenWidth(), 0);
	EXPECT_TRUE(plus.IsAppEnded());
	EXPECT_TRUE(plus.IsAppEnded(Plus::EndOnDefaultWindowClosed));
	EXPECT_FALSE(plus.IsAppEnded(Plus::EndOnEscapePressed));
	// With no condition selected the answer is false, even though the window counts as closed.
	EXPECT_FALSE(plus.IsAppEnded(Plus::AppEndCondition(0)));
	EXPECT_FALSE(plus.HasOutputWindow());
}

// A window too large to open leaves a renderer that never opened: the frame calls stay harmless.
TEST_F(PlusFixture, AfterAFailedOpenTheFrameCallsAreHarmless) {
	EXPECT_FALSE(plus.RenderInit(20000, 20000, nullptr, 1, vx::Window::Hidden));
	// A failed RenderInit still leaves a non-null renderer front, so success must be read from the
	// return value, not from this pointer.
	ASSERT_NE(plus.GetRendererAsync(), nullptr);
	Quad(plus.engine_2d, 0, 0, 8, 8, 0, Color::White);
	plus.Clear(kRed);
	plus.Commit2D();
	plus.Commit3D();
	plus.Flip();
	plus.SetCamera3D(0, 0, -5);
	EXPECT_EQ(plus.GetScreenWidth(), 0);
	EXPECT_TRUE(plus.IsAppEnded()) << "no window";
	EXPECT_FALSE(plus.HasOutputWindow());
	EXPECT_EQ(plus.engine_2d.GetBatchCount(), 1u) << "no render system to draw them with";
}

TEST_F(PlusFixture, TheCameraTakesTheViewportsAspectAtTheCall) {
	// The factor 0.0055555557 * 3.1415927 turns degrees into radians, so 60 becomes about 1.0472.
	// The near plane 0.1, far plane 1000 and 60 degrees are what SetCamera3D uses when only a
	// position or angles are given.
	const auto projection = [](float aspect) {
		return vx::ComputePerspectiveProjectionMatrix(0.1f, 1000, vx::FovToZoomFactor(60 * 0.0055555557f * 3.1415927f),
		                                              vx::Vector2(aspect, 1));
	};
	// No renderer: an empty viewport, aspect 1.
	plus.SetCamera3D(1, 2, 3);
	EXPECT_TRUE(Same(plus.GetCamera3DProjectionMatrix(), projection(1)));
	EXPECT_EQ(plus.GetCamera3DMatrix(), Matrix4::TranslationMatrix({1, 2, 3}));
	ASSERT_TRUE(Init());
	plus.SetCamera3D(0, 0, 0);
	// The viewport already has the window's size after Init, with no Flip needed, giving an aspect
	// of 4 to 3.
	EXPECT_TRUE(Same(plus.GetCamera3DProjectionMatrix(), projection(64.f / 48.f)));
	// Zero height, zero width, and a right edge (5) left of the left edge (10): a plain width over
	// height would give infinity, 0 and a negative aspect. All three must fall back to 1.
	for (const auto &empty : {vx::fRect(0, 0, 64, 0), vx::fRect(0, 0, 0, 48), vx::fRect(10, 10, 5, 20)}) {
		plus.GetRendererAsync()->SetViewport(empty);
		// SetViewport goes through the asynchronous front, so waiting for a later query makes sure
		// the new viewport is in place before the camera reads it.
		plus.GetRendererAsync()->GetViewport().wait();
		plus.SetCamera3D(0, 0, 0);
		const Matrix44 stored = plus.GetCamera3DProjectionMatrix();
		EXPECT_TRUE(Same(stored, projection(1))) << "no infinite or NaN projection";
	}
	// Angles in radians, field of view in degrees, planes as given.
	plus.SetCamera3D(0, 0, 0, 0.5f, 0.25f, 0, 90, 1, 10);
	EXPECT_EQ(plus.GetCamera3DMatrix(),
	          Matrix4::TransformationMatrix(vx::Vector3(0, 0, 0), vx::Vector3(0.5f, 0.25f, 0)));
	// The viewport is still the last empty rectangle of the loop, hence the aspect of 1.
	EXPECT_TRUE(Same(plus.GetCamera3DProjectionMatrix(),
	                 vx::ComputePerspectiveProjectionMatrix(1, 10, vx::FovToZoomFactor(90 * 0.0055555557f * 3.1415927f),
	                                                        vx::Vector2(1, 1))));
	// The matrix form stores both unchanged; the getters hand out copies.
	Matrix44 odd = Matrix44::Identity;
	// An entry changed by hand gives a matrix that is not an ordinary perspective projection, so
	// recomputing it instead of storing it would show.
	odd.e[3] = 7;
	plus.SetCamera3D(Matrix4::TranslationMatrix({4, 5, 6}), odd);
	Matrix4 copy = plus.GetCamera3DMatrix();
	copy = Matrix4::Identity;
	EXPECT_EQ(plus.GetCamera3DMatrix(), Matrix4::TranslationMatrix({4, 5, 6}));
	EXPECT_TRUE(Same(plus.GetCamera3DProjectionMatrix(), odd));
}

TEST_F(PlusFixture, BlendAndDepthSettersReachTheirEngineOnly) {
	// Each value set here is the opposite of that engine's default, so a setter that reached the
	// wrong engine or did nothing would fail a check. The second group covers the remaining
	// setters and reads the engines directly.
	plus.SetBlend2D(vx::render::BlendAlpha);
	plus.SetDepthTest2D(true);
	plus.SetDepthWrite3D(false);
	EXPECT_EQ(plus.GetBlend2D(), vx::render::BlendAlpha);
	EXPECT_EQ(plus.GetBlend3D(), vx::render::BlendOpaque);
	EXPECT_TRUE(plus.GetDepthTest2D());
	EXPECT_FALSE(plus.GetDepthWrite2D());
	EXPECT_TRUE(plus.GetDepthTest3D());
	EXPECT_FALSE(plus.GetDepthWrite3D());
	plus.SetBlend3D(vx::render::BlendAdditive);
	plus.SetDepthTest3D(false);
	plus.SetDepthWrite2D(true);
	EXPECT_EQ(plus.engine_3d.GetBlendMode(), vx::render::BlendAdditive);
	EXPECT_FALSE(plus.engine_3d.GetDepthTest());
	EXPECT_TRUE(plus.engine_2d.GetDepthWrite());
}

// Keys pushed before a flip are pumped by it and seen by the devices at the next one.
class PlusFrameInput : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		ASSERT_TRUE(Init());
		// Two flips match the delay in Keys: events queued while the window opened are pumped and
		// seen before a test pushes its own.
		plus.Flip();
		plus.Flip();
	}
	void TearDown() override {
		// The debugger switch lives outside the Plus object, so it is turned off here even if a
		// chord test stopped halfway.
		vx::SetEnableDebugger(false);
		PlusFixture::TearDown();
	}
	// Pushes the keys, then flips twice: the second flip's input update sees them.
	void Keys(std::initializer_list<std::pair<SDL_Scancode, bool>> keys) {
		for (const auto &[key, down] : keys)
			PushKey(key, down);
		plus.Flip();
		plus.Flip();
	}
};

TEST_F(PlusFrameInput, EscapeEndsTheLoopAtTheFrameThatSeesItOnly) {
	EXPECT_FALSE(plus.IsAppEnded());
	PushKey(SDL_SCANCODE_ESCAPE, true);
	plus.Flip();
	plus.Flip();
	EXPECT_TRUE(plus.IsAppEnded(Plus::EndOnEscapePressed));
	EXPECT_TRUE(plus.IsAppEnded());
	EXPECT_FALSE(plus.IsAppEnded(Plus::EndOnDefaultWindowClosed));
	// The condition follows the press, not the held state: Escape is still down here, yet one more
	// flip clears it. A loop has to ask after each Flip or it can miss the press.
	plus.Flip();
	EXPECT_FALSE(plus.IsAppEnded(Plus::EndOnEscapePressed)) << "held, not pressed again";
	// The input system is made once per process and outlives this fixture, so the key is released
	// rather than left down for later tests.
	Keys({{SDL_SCANCODE_ESCAPE, false}});
}

TEST_F(PlusFrameInput, TheLeftCtrlAltF10ChordTogglesTheDebuggerWhenF10IsReleased) {
	struct Step {
		// The list's backing array lives as long as steps because steps is brace-initialised in
		// place; a Step copied out of that scope would hold a dangling list.
		std::initializer_list<std::pair<SDL_Scancode, bool>> keys;
		bool enabled;
	};
	// Keys stay down from step to step, so each entry names only the changes. The second step
	// works because left Ctrl and left Alt are still held from the first: pressing F10 leaves the
	// switch off, releasing it turns it on, and the next press and release turn it off again. The
	// last step lets go of the remaining modifiers.
	const Step steps[] = {
	    {{{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_F10, true}}, false},
	    {{{SDL_SCANCODE_F10, false}}, true},
	    {{{SDL_SCANCODE_F10, true}}, true},
	    {{{SDL_SCANCODE_F10, false}}, false},
	    // The right Ctrl does not count.
	    {{{SDL_SCANCODE_LCTRL, false}, {SDL_SCANCODE_RCTRL, true}, {SDL_SCANCODE_F10, true}}, false},
	    {{{SDL_SCANCODE_F10, false}}, false},
	    // Nor the right Alt.
	    {{{SDL_SCANCODE_RCTRL, false},
	      {SDL_SCANCODE_LCTRL, true},
	      {SDL_SCANCODE_LALT, false},
	      {SDL_SCANCODE_RALT, true},
	      {SDL_SCANCODE_F10, true}},
	     false},
	    {{{SDL_SCANCODE_F10, false}}, false},
	    {{{SDL_SCANCODE_RALT, false}, {SDL_SCANCODE_LCTRL, false}}, false},
	};
	int index = 0;
	for (const Step &step : steps) {
		SCOPED_TRACE(index++);
		Keys(step.keys);
		EXPECT_EQ(vx::GetEnableDebugger(), step.enabled);
	}
}

TEST_F(PlusFrameInput, AClosedWindowEndsTheLoop) {
	EXPECT_FALSE(plus.IsAppEnded(Plus::EndOnDefaultWindowClosed));
	SDL_Event event{};
	event.type = SDL_WINDOWEVENT;
	event.window.event = SDL_WINDOWEVENT_CLOSE;
	// The close event names its window by SDL's numeric ID, so it must carry the ID of the window
	// this renderer opened.
	event.window.windowID =
	    SDL_GetWindowID(static_cast<SDL_Window *>(plus.GetRenderer()->GetDefaultOutputWindow()->GetHandle()));
	vx::test::Push(event);
	// One flip is enough here, unlike for keys: the close takes effect when the event is pumped,
	// without waiting for the next input update.
	plus.Flip();
	EXPECT_TRUE(plus.IsAppEnded(Plus::EndOnDefaultWindowClosed));
	EXPECT_TRUE(plus.IsAppEnded());
	EXPECT_FALSE(plus.IsAppEnded(Plus::EndOnEscapePressed));
	// Frames go on without a window to show them in.
	plus.Clear();
	plus.Flip();
	EXPECT_TRUE(plus.IsAppEnded());
}

} // namespace
