// What a scan reports for one Ostraval: its left half over USB (with the raw input of its keyboard
// interface) and, when asked, its right half in its bootloader with the drive it shows.
#ifndef FINGRAIL_DEVICES_TESTING_TWO_HALVES_SCAN_H_
#define FINGRAIL_DEVICES_TESTING_TWO_HALVES_SCAN_H_

#include <string>

#include "devices/device_snapshot.h"

namespace fg::testing {

inline RawInputDeviceInfo LeftHalfRawInput() {
  RawInputDeviceInfo raw;
  raw.is_keyboard = true;
  raw.interface_name = "\\\\?\\HID#VID_1D50&PID_615E&MI_00#8&1&0&0000#{884b96c3}";
  raw.ancestors = {"HID\\VID_1D50&PID_615E&MI_00\\8&1&0&0000", "USB\\VID_1D50&PID_615E\\5E1A0F00D1"};
  return raw;
}

inline DeviceSnapshot TwoHalvesScan(bool left, bool right_in_bootloader) {
  DeviceSnapshot s;
  if (left) {
    s.zmk_usb_devices.push_back(
        {"USB\\VID_1D50&PID_615E\\5E1A0F00D1", std::string("Ostraval"), {"HID\\VID_1D50&PID_615E&MI_00\\8&1&0&0000"}});
    s.raw_inputs.push_back(LeftHalfRawInput());
  }
  if (right_in_bootloader) {
    s.bootloader_usb_devices.push_back({"USB\\VID_239A&PID_00B3\\77AA77AA", std::nullopt, {}});
    RemovableDrive drive;
    drive.label = "NICENANO";
    drive.volume_serial = "0x00001234";
    drive.ancestors = {"USBSTOR\\DISK\\1", "USB\\VID_239A&PID_00B3\\77AA77AA"};
    drive.info_text = "UF2 Bootloader 0.6.0\nModel: nice!nano\nBoard-ID: nRF52840-nicenano\nSoftDevice: S140\n";
    drive.current_role = ImageRole::kPeripheral;
    drive.current_bytes = "uf2";
    drive.volume_path = "\\\\?\\Volume{0001}\\";
    s.drives.push_back(drive);
  }
  return s;
}

}  // namespace fg::testing

#endif  // FINGRAIL_DEVICES_TESTING_TWO_HALVES_SCAN_H_
