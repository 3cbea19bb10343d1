#include "platform/visionmodel/VisionImageModule.h"
#include "platform/visionmodel/image/VisionImage.h"

extern "C" __attribute__((visibility("default"))) const orrinel::VisionImageModule::Entry*
orrinel_vision_image() {
    static const orrinel::VisionImageModule::Entry entry{&orrinel::visionimage::prepare};
    return &entry;
}
