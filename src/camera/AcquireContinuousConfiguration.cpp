/*
 * Prepares a camera for free-running acquisition once it is open. Triggers and image compression
 * are switched off, the components are set up, and the acquisition mode becomes continuous. Many
 * steps are mere attempts, whose failure is passed over; an exception from any step leaves
 * OnOpened as a RuntimeException.
 */
#include <kovra/AcquireContinuousConfiguration.h>
#include <kovra/BooleanParameter.h>
#include <kovra/CommandParameter.h>
#include <kovra/EnumParameter.h>
#include <kovra/InstantCamera.h>

namespace Kovra {
namespace {

void DisableAllTriggers(GenApi::INodeMap& nodeMap) {
    CEnumParameter selector(nodeMap, "TriggerSelector");
    CEnumParameter mode(nodeMap, "TriggerMode");
    if (!selector.IsWritable()) {
        return;
    }
    const gcstring selected = selector.GetValue();
    gcstring_vector triggers;
    selector.GetAllValues(triggers);
    for (const gcstring& trigger : triggers) {
        // TriggerMode applies to the trigger selected at the time, so it is written only after the
        // selection has succeeded. Otherwise the write would reach the trigger selected before.
        if (selector.TrySetValue(trigger)) {
            mode.TrySetValue("Off");
        }
    }
    // The loop has moved the selector, so the earlier selection is put back.
    selector.TrySetValue(selected);
}

/// Makes a 3D camera deliver its range map as a plain image, and switches off the components that are not images.
void SetUpComponents(GenApi::INodeMap& nodeMap) {
    CEnumParameter selector(nodeMap, "ComponentSelector");
    CBooleanParameter enable(nodeMap, "ComponentEnable");
    CEnumParameter pixelFormat(nodeMap, "PixelFormat");
    if (!selector.IsWritable()) {
        return;
    }
    const gcstring selected = selector.GetValue();
    gcstring_vector components;
    // Lists only what can be set at present, because the loop selects with SetValue, which is no
    // mere attempt.
    selector.GetSettableValues(components);
    for (const gcstring& component : components) {
        selector.SetValue(component);
        if (component == "Range") {
            enable.TrySetValue(true);
            // Written while Range is selected; Mono8 is tried only if Mono16 is refused.
            if (!pixelFormat.TrySetValue("Mono16")) {
                pixelFormat.TrySetValue("Mono8");
            }
        } else if (component != "Intensity" && component != "Disparity" && component != "Confidence" &&
                   component != "Error") {
            // The four components named above keep whatever state they have.
            enable.TrySetValue(false);
        }
    }
    selector.TrySetValue(selected);
}

}  // namespace

void CAcquireContinuousConfiguration::OnOpened(CInstantCamera& camera) {
    try {
        GenApi::INodeMap& nodeMap = camera.GetNodeMap();
        DisableAllTriggers(nodeMap);
        CEnumParameter(nodeMap, "ImageCompressionMode").TrySetValue("Off");
        SetUpComponents(nodeMap);
        // There is no fallback here: an exception makes the whole configuration fail.
        CEnumParameter(nodeMap, "AcquisitionMode").SetValue("Continuous");
        CCommandParameter(camera.GetStreamGrabberNodeMap(), "ProbePacketSize").TryExecute();
    } catch (const GenericException& e) {
        GENICAM_THROW(RuntimeException,
                      "Could not apply configuration. Kovra::GenericException caught in OnOpened method msg=%s",
                      e.GetDescription());
    } catch (const std::exception& e) {
        GENICAM_THROW(RuntimeException,
                      "Could not apply configuration. std::exception caught in OnOpened method msg=%s", e.what());
    } catch (...) {
        GENICAM_THROW(RuntimeException, "Could not apply configuration. Unknown exception caught in OnOpened method.");
    }
}

}  // namespace Kovra
