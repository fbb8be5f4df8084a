/*
 * Collects what Configuration Manager, SetupAPI, raw input and the volume APIs report into one
 * DeviceSnapshot, keeping no state between calls. Each device is tied to a chain of instance IDs
 * running from itself up to just below the device tree root, built by AncestorsOf. Raw input
 * devices reach that chain through their interface name, via InterfaceInstanceId. Removable
 * volumes reach it through the disk interface whose storage number matches theirs. A failing
 * system call leaves the affected fields or lists empty rather than raising, and the exported
 * functions are thin wrappers over the helpers in the anonymous namespace.
 */
#include "devices/win32/device_scan.h"

#include <windows.h>
// Order matters: the property keys and interface GUIDs are defined, not just declared, here.
#include <initguid.h>
#include <cfgmgr32.h>
#include <devpkey.h>
#include <setupapi.h>
#include <winioctl.h>

#include <cstdio>

#include "devices/identity.h"
#include "devices/info_uf2.h"
#include "devices/seen_endpoints.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/win32/unique_handle.h"
#include "uf2/image_map.h"
#include "uf2/image_role.h"
#include "uf2/uf2_image.h"

namespace fg {
namespace {

// At most this many IDs are walked upwards per chain, so a looping or very deep tree still ends.
constexpr int kMaxAncestors = 12;
constexpr ULONG kMaxPropertyBytes = 4096;
constexpr ULONG kMaxIdListChars = 1 << 20;

// A UTF-16 text of at most `max_chars`, cut at its first NUL.
std::string Narrow(const wchar_t* text, size_t max_chars) {
  size_t n = 0;
  while (n < max_chars && text[n] != L'\0') ++n;
  return WideToUtf8(std::wstring_view(text, n));
}

std::string InstanceIdOf(DEVINST node) {
  // A failed lookup gives an empty string, which AncestorsOf and UsbNode treat as the end of the
  // walk or an unreadable child.
  wchar_t id[200] = {};
  if (CM_Get_Device_IDW(node, id, 200, 0) != CR_SUCCESS) return {};
  return Narrow(id, 200);
}

std::vector<std::string> AncestorsOf(const std::string& instance_id) {
  // The chain is ordered from the device itself first, then parent, grandparent and so on; an
  // empty or overlong ID, or one that cannot be located, gives an empty chain.
  std::vector<std::string> chain;
  if (instance_id.empty() || instance_id.size() > kMaxDeviceText) return chain;
  std::wstring wide = Utf8ToWide(instance_id);
  DEVINST node = 0;
  if (CM_Locate_DevNodeW(&node, wide.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return chain;
  for (int i = 0; i < kMaxAncestors; ++i) {
    const std::string id = InstanceIdOf(node);
    // The root node is never added, so a chain holds only real devices and is at most
    // kMaxAncestors long.
    if (id.empty() || StartsWithNoCase(id, "HTREE\\ROOT")) break;
    chain.push_back(id);
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) break;
    node = parent;
  }
  return chain;
}

std::optional<std::string> StringProperty(DEVINST node, const DEVPROPKEY& key) {
  DEVPROPTYPE type = 0;
  ULONG size = 0;
  // The size query passes no buffer and only counts as working when it reports CR_BUFFER_SMALL
  // together with a size between 1 and kMaxPropertyBytes; any other answer means there is no
  // usable property.
  if (CM_Get_DevNode_PropertyW(node, &key, &type, nullptr, &size, 0) != CR_BUFFER_SMALL || size == 0 ||
      size > kMaxPropertyBytes) {
    return std::nullopt;
  }
  // The size is in bytes, so it is halved into wide characters, and one extra zeroed character is
  // added so the text always ends in a NUL even if the property lacks one.
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (CM_Get_DevNode_PropertyW(node, &key, &type, reinterpret_cast<PBYTE>(buffer.data()), &size, 0) != CR_SUCCESS ||
      type != DEVPROP_TYPE_STRING) {
    return std::nullopt;
  }
  // A property that is present but holds only an empty string is reported the same way as a
  // missing one.
  std::string text = Narrow(buffer.c_str(), buffer.size());
  if (text.empty()) return std::nullopt;
  return text;
}

// A SetupAPI device information set, destroyed with its owner.
class DeviceInfoSet {
 public:
  DeviceInfoSet() : set_(SetupDiCreateDeviceInfoList(nullptr, nullptr)) {}
  ~DeviceInfoSet() {
    if (valid()) SetupDiDestroyDeviceInfoList(set_);
  }
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

// The device instance behind an interface. SetupAPI is asked, not the Configuration Manager's
// interface property: that one is missing from some systems (Wine has it as a stub whose call
// ends the process). Where the interface is not in the device tree (Wine's own input devices),
// its path still names the instance.
std::string InterfaceInstanceId(const std::wstring& interface_path) {
  if (interface_path.empty() || interface_path.size() > kMaxDeviceText) return {};
  DeviceInfoSet set;
  if (set.valid()) {
    SP_DEVICE_INTERFACE_DATA interface_data = {};
    interface_data.cbSize = sizeof interface_data;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    constexpr DWORD kIdChars = 512;
    wchar_t id[kIdChars] = {};
    if (SetupDiOpenDeviceInterfaceW(set.get(), interface_path.c_str(), 0, &interface_data) &&
        SetupDiEnumDeviceInfo(set.get(), 0, &device) &&
        SetupDiGetDeviceInstanceIdW(set.get(), &device, id, kIdChars, nullptr)) {
      std::string text = Narrow(id, kIdChars);
      if (!text.empty()) return text;
    }
  }
  // When SetupAPI cannot place the interface, the instance is read out of the path text itself,
  // and the result is empty when that fails too.
  return InstanceIdOfInterface(WideToUtf8(interface_path)).value_or("");
}

// A double-NUL-terminated list of texts.
std::vector<std::wstring> SplitMultiString(const std::wstring& list) {
  std::vector<std::wstring> items;
  // The loop stops at the first empty item, which is the double NUL. For example, L"A\0B\0\0"
  // yields {"A", "B"}, and a list without a final NUL keeps its last item up to the end of the
  // string.
  size_t start = 0;
  while (start < list.size() && list[start] != L'\0') {
    const size_t end = list.find(L'\0', start);
    items.push_back(list.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return items;
}

std::vector<std::string> PresentIds(const wchar_t* enumerator) {
  const ULONG flags = CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT;
  ULONG length = 0;
  if (CM_Get_Device_ID_List_SizeW(&length, enumerator, flags) != CR_SUCCESS || length == 0 ||
      length > kMaxIdListChars) {
    return {};
  }
  // One character more than the API is told about stays NUL, so SplitMultiString always finds a
  // terminator.
  std::wstring buffer(length + 1, L'\0');
  if (CM_Get_Device_ID_ListW(enumerator, buffer.data(), length, flags) != CR_SUCCESS) return {};
  std::vector<std::string> ids;
  for (const std::wstring& id : SplitMultiString(buffer)) ids.push_back(WideToUtf8(id));
  return ids;
}

UsbDeviceNode UsbNode(const std::string& instance_id) {
  // The instance ID is set first, so a node that cannot be located is still returned with its ID
  // and nothing else.
  UsbDeviceNode node;
  node.instance_id = instance_id;
  std::wstring wide = Utf8ToWide(instance_id);
  DEVINST dev = 0;
  if (CM_Locate_DevNodeW(&dev, wide.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return node;
  node.product = StringProperty(dev, DEVPKEY_Device_BusReportedDeviceDesc);
  DEVINST child = 0;
  if (CM_Get_Child(&child, dev, 0) != CR_SUCCESS) return node;
  for (int i = 0; i < 64; ++i) {
    // A child whose ID cannot be read is still listed, as an empty string; at most 64 children are
    // collected.
    node.children.push_back(InstanceIdOf(child));
    DEVINST next = 0;
    if (CM_Get_Sibling(&next, child, 0) != CR_SUCCESS) break;
    child = next;
  }
  return node;
}

std::optional<std::wstring> RawDeviceName(HANDLE device) {
  UINT size = 0;
  // The size query succeeds by returning 0 and giving a size in characters; names longer than 4096
  // characters are refused.
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &size) != 0 || size == 0 || size > 4096) {
    return std::nullopt;
  }
  std::wstring name(size + 1, L'\0');
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &size) == static_cast<UINT>(-1)) {
    return std::nullopt;
  }
  // The name is trimmed to its first NUL, so the extra space that was allocated never becomes part
  // of it.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

RawInputDeviceInfo Describe(HANDLE device, bool is_keyboard) {
  RawInputDeviceInfo info;
  info.is_keyboard = is_keyboard;
  const std::optional<std::wstring> name = RawDeviceName(device);
  // An empty interface_name is how ScanDevices recognises a device whose name could not be read.
  if (!name) return info;
  info.interface_name = WideToUtf8(*name);
  // An empty ancestor list means the interface could not be placed in the device tree.
  info.ancestors = AncestorsOf(InterfaceInstanceId(*name));
  return info;
}

std::vector<RAWINPUTDEVICELIST> RawDevices() {
  UINT count = 0;
  if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0 || count > 4096) {
    return {};
  }
  std::vector<RAWINPUTDEVICELIST> list(count);
  // The second call returns (UINT)-1 on failure, including when the list grew between the two
  // calls; otherwise the vector is cut to the number of entries actually written.
  const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
  if (got == static_cast<UINT>(-1)) return {};
  list.resize(std::min<UINT>(got, static_cast<UINT>(list.size())));
  return list;
}

struct DeviceNumber {
  DWORD type = 0;
  DWORD number = 0;
};

std::optional<DeviceNumber> StorageNumber(const std::wstring& path) {
  // Access 0 is enough for the storage-number query, and the share flags leave the device open to
  // everyone else; UniqueHandle closes the handle on every return.
  UniqueHandle handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  if (!handle.valid()) return std::nullopt;
  STORAGE_DEVICE_NUMBER number = {};
  DWORD returned = 0;
  if (!DeviceIoControl(handle.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &returned,
                       nullptr)) {
    return std::nullopt;
  }
  return DeviceNumber{number.DeviceType, number.DeviceNumber};
}

std::vector<std::string> DiskAncestors(const std::wstring& volume_path) {
  std::wstring volume = volume_path;
  // The trailing backslash is dropped because, with it, CreateFileW opens the volume's root
  // directory instead of the volume device.
  if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
  const std::optional<DeviceNumber> wanted = StorageNumber(volume);
  if (!wanted) return {};
  GUID disk = GUID_DEVINTERFACE_DISK;
  ULONG length = 0;
  if (CM_Get_Device_Interface_List_SizeW(&length, &disk, nullptr, CM_GET_DEVICE_INTERFACE_LIST_PRESENT) !=
          CR_SUCCESS ||
      length == 0 || length > kMaxIdListChars) {
    return {};
  }
  std::wstring buffer(length + 1, L'\0');
  if (CM_Get_Device_Interface_ListW(&disk, nullptr, buffer.data(), length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT) !=
      CR_SUCCESS) {
    return {};
  }
  // Disks that cannot be opened are skipped. The first disk whose device type and number both
  // equal the volume's is taken as the disk behind it.
  for (const std::wstring& path : SplitMultiString(buffer)) {
    const std::optional<DeviceNumber> number = StorageNumber(path);
    if (number && number->type == wanted->type && number->number == wanted->number) {
      return AncestorsOf(InterfaceInstanceId(path));
    }
  }
  return {};
}

RemovableDrive Drive(const std::wstring& root, const std::vector<std::string>& names, bool* ok) {
  RemovableDrive drive;
  *ok = false;
  wchar_t label[261] = {};
  wchar_t file_system[261] = {};
  DWORD serial = 0;
  if (!GetVolumeInformationW(root.c_str(), label, 261, &serial, nullptr, nullptr, file_system, 261)) return drive;
  wchar_t volume[260] = {};
  if (!GetVolumeNameForVolumeMountPointW(root.c_str(), volume, 260)) return drive;
  *ok = true;
  drive.label = Narrow(label, 261);
  char serial_text[16];
  // The serial is written as eight upper-case hex digits, so a serial of 0xAB gives "0x000000AB".
  std::snprintf(serial_text, sizeof serial_text, "0x%08X", static_cast<unsigned>(serial));
  drive.volume_serial = serial_text;
  drive.volume_path = Narrow(volume, 260);
  drive.ancestors = DiskAncestors(Utf8ToWide(drive.volume_path));
  const FileBytes info = ReadWholeFile(root + L"INFO_UF2.TXT", kMaxInfoUf2Bytes);
  if (info.status == ReadStatus::kOk) drive.info_text = info.bytes;
  FileBytes current = ReadWholeFile(root + L"CURRENT.UF2", kMaxCurrentUf2Bytes);
  if (current.status == ReadStatus::kOk) {
    // The flattened image is built before current.bytes is moved out, because it is derived from
    // those bytes; the known names are searched only in an image classified as central.
    const std::string flat = FlattenImage(BuildImageMap(ParseUf2(current.bytes)));
    drive.current_role = ClassifyContent(flat);
    if (drive.current_role == ImageRole::kCentral) drive.current_product_name = ProductNameInImage(flat, names);
    drive.current_bytes = std::move(current.bytes);
  }
  return drive;
}

}  // namespace

DeviceSnapshot ScanDevices(const std::vector<std::string>& names) {
  DeviceSnapshot snapshot;
  // Raw input comes first, then USB devices by prefix, then Bluetooth LE devices, then removable
  // drives.
  for (const RAWINPUTDEVICELIST& entry : RawDevices()) {
    // Mice are skipped. Keyboards and other HID devices are described, and only keyboards get
    // is_keyboard set.
    if (entry.dwType == RIM_TYPEMOUSE) continue;
    RawInputDeviceInfo info = Describe(entry.hDevice, entry.dwType == RIM_TYPEKEYBOARD);
    if (info.interface_name.empty()) continue;
    // A device with no ancestors is still kept in raw_inputs and is also listed as unknown.
    if (info.ancestors.empty()) snapshot.unknown_devices.push_back(info.interface_name);
    snapshot.raw_inputs.push_back(std::move(info));
  }
  for (const std::string& id : PresentIds(L"USB")) {
    if (id.size() < 22) continue;
    if (StartsWithNoCase(id, kZmkUsbPrefix)) {
      snapshot.zmk_usb_devices.push_back(UsbNode(id));
    } else if (StartsWithNoCase(id, kBootloaderUsbPrefix)) {
      snapshot.bootloader_usb_devices.push_back(UsbNode(id));
    }
  }
  for (const std::string& id : PresentIds(L"BTHLE")) {
    if (id.size() <= 9 || !StartsWithNoCase(id, kBleDevicePrefix)) continue;
    std::wstring wide = Utf8ToWide(id);
    DEVINST node = 0;
    if (CM_Locate_DevNodeW(&node, wide.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) continue;
    snapshot.ble_devices.push_back({id, StringProperty(node, DEVPKEY_Device_FriendlyName).value_or("")});
  }
  wchar_t roots[512] = {};
  // A return above 511 is the size needed, not a count of characters written, so in that case no
  // drive is examined.
  const DWORD length = GetLogicalDriveStringsW(511, roots);
  if (length > 0 && length <= 511) {
    // `length` leaves out the final NUL, so one more character is taken in to give
    // SplitMultiString its double-NUL terminator.
    for (const std::wstring& root : SplitMultiString(std::wstring(roots, length + 1))) {
      if (GetDriveTypeW(root.c_str()) != DRIVE_REMOVABLE) continue;
      bool ok = false;
      RemovableDrive drive = Drive(root, names, &ok);
      if (ok) snapshot.drives.push_back(std::move(drive));
    }
  }
  return snapshot;
}

RawInputDeviceInfo DescribeRawDevice(DeviceHandle device) {
  // Whatever the device's actual type, it is marked as a keyboard.
  return Describe(reinterpret_cast<HANDLE>(device), true);
}

std::vector<std::string> VolumeDiskAncestors(const std::wstring& volume_path) { return DiskAncestors(volume_path); }

std::vector<std::string> PresentUsbDeviceIds() { return PresentIds(L"USB"); }

std::vector<DeviceHandle> ListRawKeyboards() {
  std::vector<DeviceHandle> keyboards;
  for (const RAWINPUTDEVICELIST& entry : RawDevices()) {
    if (entry.dwType == RIM_TYPEKEYBOARD) keyboards.push_back(reinterpret_cast<DeviceHandle>(entry.hDevice));
  }
  return keyboards;
}

}  // namespace fg
