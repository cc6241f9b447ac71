#pragma once
// Report descriptors of the interfaces the fake sysfs trees carry.

#include <cstdint>
#include <vector>

namespace vantor::hidraw_test {

// Interface 0 of the mouse: one collection, no report IDs; three buttons, X and Y.
inline const std::vector<uint8_t> kBootMouse = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x02,        // Usage (Mouse)
    0xA1, 0x01,        // Collection (Application)
    0x09, 0x01,        //   Usage (Pointer)
    0xA1, 0x00,        //   Collection (Physical)
    0x05, 0x09,        //     Usage Page (Button)
    0x19, 0x01,        //     Usage Minimum (1)
    0x29, 0x03,        //     Usage Maximum (3)
    0x15, 0x00,        //     Logical Minimum (0)
    0x25, 0x01,        //     Logical Maximum (1)
    0x95, 0x03,        //     Report Count (3)
    0x75, 0x01,        //     Report Size (1)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)
    0x95, 0x01,        //     Report Count (1)
    0x75, 0x05,        //     Report Size (5)
    0x81, 0x01,        //     Input (Constant)
    0x05, 0x01,        //     Usage Page (Generic Desktop)
    0x09, 0x30,        //     Usage (X)
    0x09, 0x31,        //     Usage (Y)
    0x15, 0x81,        //     Logical Minimum (-127)
    0x25, 0x7F,        //     Logical Maximum (127)
    0x75, 0x08,        //     Report Size (8)
    0x95, 0x02,        //     Report Count (2)
    0x81, 0x06,        //     Input (Data, Variable, Relative)
    0xC0,              //   End Collection
    0xC0,              // End Collection
};

// Interface 1: keyboard (ID 1), system control (ID 2), consumer control (ID 3) and the vendor
// command collection 0xFF1C/0x92 (ID 4, 64-byte input and output reports with the ID).
inline const std::vector<uint8_t> kCommandInterface = {
    // Keyboard
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,  // Generic Desktop / Keyboard, Application
    0x85, 0x01,                          //   Report ID (1)
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,  //   Key codes E0..E7 (modifiers)
    0x15, 0x00, 0x25, 0x01,              //   Logical 0..1
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  //   8 x 1 bit, Input (Data, Variable)
    0x75, 0x08, 0x95, 0x01, 0x81, 0x01,  //   reserved byte, Input (Constant)
    0x19, 0x00, 0x2A, 0xFF, 0x00,        //   Key codes 0..255
    0x26, 0xFF, 0x00,                    //   Logical 0..255
    0x75, 0x08, 0x95, 0x06, 0x81, 0x00,  //   6 x 8 bits, Input (Data, Array)
    0xC0,
    // System control
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01,  // Generic Desktop / System Control, Application
    0x85, 0x02,                          //   Report ID (2)
    0x19, 0x81, 0x29, 0x83,              //   Power Down .. Wake Up
    0x15, 0x00, 0x25, 0x01,              //   Logical 0..1
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02,  //   3 x 1 bit, Input (Data, Variable)
    0x95, 0x05, 0x81, 0x01,              //   5 bits padding
    0xC0,
    // Consumer control
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,  // Consumer / Consumer Control, Application
    0x85, 0x03,                          //   Report ID (3)
    0x19, 0x00, 0x2A, 0xFF, 0x0F,        //   Usages 0..0x0FFF
    0x15, 0x00, 0x26, 0xFF, 0x0F,        //   Logical 0..0x0FFF
    0x75, 0x10, 0x95, 0x01, 0x81, 0x00,  //   1 x 16 bits, Input (Data, Array)
    0xC0,
    // Vendor command collection
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,  // Vendor 0xFF1C / 0x92, Application
    0x85, 0x04,                                //   Report ID (4)
    0x15, 0x00, 0x26, 0xFF, 0x00,              //   Logical 0..255
    0x75, 0x08, 0x95, 0x3F,                    //   63 x 8 bits
    0x09, 0x01, 0x81, 0x02,                    //   Input (Data, Variable)
    0x09, 0x02, 0x91, 0x02,                    //   Output (Data, Variable)
    0xC0,
};

// Cut off inside a Logical Maximum item: the parser must refuse it.
inline const std::vector<uint8_t> kTruncated = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x26, 0xFF};

}  // namespace vantor::hidraw_test
