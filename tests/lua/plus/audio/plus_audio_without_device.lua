-- AudioInit where no audio device opens: false, yet the mixer and its front stay, and a second call
-- tries the same mixer again; a scene made then still gets its Lua system.
local check = require("support.assertions")
local plus = vx.GetPlus()

check.equal({ plus:GetMixer(), plus:GetMixerAsync() }, {}, "nothing before AudioInit")
check.equal(plus:AudioInit(), false, "no device opens")
local mixer = plus:GetMixer()
check.equal(swig_type(plus:GetMixerAsync()), "vx::audio::MixerAsync *", "the front stays")
assert(mixer, "the mixer stays")
check.equal(plus:AudioInit(), false, "the same mixer tried again")
check.equal(plus:GetMixer(), mixer, "one mixer")
check.equal(mixer:Open(), false, "still no device")
check.equal(mixer:Start(nil), -1, "nothing plays")
local scene = plus:NewScene()
check.equal(swig_type(scene:GetSystem("Script")), "vx::core::ScriptSystem *", "the Lua system")
plus:UpdateScene(scene, vx.time(0))
print("no audio device")
