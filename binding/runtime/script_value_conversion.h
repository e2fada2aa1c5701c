#pragma once

namespace vx::script {

// Plugs the binding's value conversions into the script machines (start-up, or a test's set-up).
void InstallScriptValueConversion();

} // namespace vx::script
