// The toast facility on Windows: the system toast notifier (Windows.UI.Notifications) for the app's identifier.
// Permission needs no asking there, so both permission calls answer "granted". A click or dismissal is reported by
// the toast object this manager created, so only its own toasts ever reach the callback. The user info travels in
// the toast's launch arguments.
#if defined(_WIN32)

#include "toast.hpp"

#include <windows.h>
#include <roapi.h>
#include <windows.data.xml.dom.h>
#include <windows.ui.notifications.h>
#include <winstring.h>
#include <wrl/client.h>
#include <wrl/event.h>
#include <wrl/wrappers/corewrappers.h>

#include <mutex>

namespace ws::toast {

namespace {

using ABI::Windows::Data::Xml::Dom::IXmlDocument;
using ABI::Windows::Data::Xml::Dom::IXmlDocumentIO;
using ABI::Windows::Foundation::ITypedEventHandler;
using ABI::Windows::UI::Notifications::IToastActivatedEventArgs;
using ABI::Windows::UI::Notifications::IToastDismissedEventArgs;
using ABI::Windows::UI::Notifications::IToastNotification;
using ABI::Windows::UI::Notifications::IToastNotificationFactory;
using ABI::Windows::UI::Notifications::IToastNotificationManagerStatics;
using ABI::Windows::UI::Notifications::IToastNotifier;
using ABI::Windows::UI::Notifications::ToastDismissedEventArgs;
using ABI::Windows::UI::Notifications::ToastNotification;
using Microsoft::WRL::Callback;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Wrappers::HStringReference;

// The first call only measures, the second converts into a string of that size. Passing the byte
// count keeps a terminator out of the result. Empty input returns early because the Windows call
// fails on a length of zero.
std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string narrow(const wchar_t* s, std::size_t len) {
  if (len == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), out.data(), n, nullptr, nullptr);
  return out;
}

// The system's wording for the failure, as the notifier reports it.
std::string hresult_text(HRESULT hr) {
  wchar_t* buffer = nullptr;
  // The system allocates the text and writes its address through the cast pointer, hence LocalFree
  // once narrow has copied it. No insert arguments are passed, so placeholders such as %1 must be
  // left alone.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? narrow(buffer, n) : "";
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // A code without system text falls back to its number, E_FAIL for instance to "HRESULT
  // 0x80004005", so the error text is not empty.
  if (text.empty()) {
    char code[32];
    wsprintfA(code, "HRESULT 0x%08lX", static_cast<unsigned long>(hr));
    text = code;
  }
  return text;
}

// Goes over the input once, so the ampersands it writes are not escaped again. Quotes are covered
// because show also places the result inside the quoted launch attribute.
std::wstring xml_escape(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Works on UTF-8 bytes: "&" is 0x26, so its high half picks 2, its low half picks 6, and it
// becomes %26. With "&" and "=" encoded, encode_user_info can use both as separators. The unsigned
// type keeps bytes above 127 from turning negative, which isalnum and the table index could not
// take.
std::string percent_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string percent_decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The two digits are skipped here and the percent sign by the loop's own step. A percent sign
    // with fewer than two characters after it is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "k=v&k2=v2", each part percent-encoded.
std::string encode_user_info(const std::map<std::string, std::string>& info) {
  std::string out;
  for (const auto& [k, v] : info) {
    // Even an empty key and value leave an equals sign behind, so an empty string here means the
    // first pair.
    if (!out.empty()) out += '&';
    out += percent_encode(k) + "=" + percent_encode(v);
  }
  return out;
}

// Splits before it decodes, so an encoded separator stays part of its key or value: "a%3Db=1"
// gives the key "a=b" with the value "1". A part without an equals sign is dropped, a repeated key
// keeps its last value, and empty text gives an empty map.
std::map<std::string, std::string> decode_user_info(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('&', start);
    auto part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto eq = part.find('=');
    if (eq != std::string::npos) out[percent_decode(part.substr(0, eq))] = percent_decode(part.substr(eq + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

struct NotificationManager::Impl {
  ComPtr<IToastNotificationManagerStatics> statics;
  ComPtr<IToastNotifier> notifier;
  // Guards callback and next_id; the two interface pointers are set in start before the manager
  // exists.
  std::mutex mu;
  ResponseCallback callback;
  unsigned next_id = 1;

  // Copies the callback under the lock and calls it after release. The mutex is not recursive, so
  // a callback that itself calls register_callback or show would otherwise deadlock.
  void deliver(const Response& response) {
    ResponseCallback cb;
    {
      std::lock_guard lock(mu);
      cb = callback;
    }
    if (cb) cb(response);
  }
};

NotificationManager::NotificationManager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
NotificationManager::~NotificationManager() = default;

Result<std::shared_ptr<NotificationManager>> NotificationManager::start(const std::string& app_id) {
  HRESULT hr = RoInitialize(RO_INIT_MULTITHREADED);
  // RPC_E_CHANGED_MODE means this thread already runs under the other threading model; the runtime
  // is usable then, so only other failures stop the start.
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return fail(hresult_text(hr));
  auto impl = std::make_unique<Impl>();
  hr = RoGetActivationFactory(HStringReference(RuntimeClass_Windows_UI_Notifications_ToastNotificationManager).Get(),
                              IID_PPV_ARGS(&impl->statics));
  if (FAILED(hr)) return fail(hresult_text(hr));
  // HStringReference points at these characters without copying them, so the wide string needs a
  // variable that outlives the call.
  std::wstring id = widen(app_id);
  hr = impl->statics->CreateToastNotifierWithId(HStringReference(id.c_str(), static_cast<UINT32>(id.size())).Get(),
                                                &impl->notifier);
  if (FAILED(hr)) return fail(hresult_text(hr));
  return std::shared_ptr<NotificationManager>(new NotificationManager(std::move(impl)));
}

std::optional<std::string> NotificationManager::register_callback(ResponseCallback callback,
                                                                  std::vector<std::string> /*categories*/) {
  std::lock_guard lock(impl_->mu);
  impl_->callback = std::move(callback);
  return std::nullopt;
}

Result<bool> NotificationManager::permission_state() { return true; }
Result<bool> NotificationManager::request_permission() { return true; }

// Builds the toast as XML, loads it into a document, makes a notification from that and attaches
// both handlers before showing it. Each failing step returns its system text at once, and nullopt
// means the notifier accepted the toast.
std::optional<std::string> NotificationManager::show(const NotificationRequest& request) {
  // The title is the first text line and the body the third; the product name is not displayed.
  std::wstring xml = L"<toast launch=\"" + xml_escape(widen(encode_user_info(request.user_info))) +
                     L"\"><visual><binding template=\"ToastGeneric\"><text>" + xml_escape(widen(request.title)) +
                     L"</text><text></text><text>" + xml_escape(widen(request.body)) +
                     L"</text></binding></visual></toast>";

  ComPtr<IInspectable> inspectable;
  HRESULT hr = RoActivateInstance(HStringReference(RuntimeClass_Windows_Data_Xml_Dom_XmlDocument).Get(), &inspectable);
  if (FAILED(hr)) return hresult_text(hr);
  ComPtr<IXmlDocument> document;
  ComPtr<IXmlDocumentIO> io;
  if (FAILED(hr = inspectable.As(&document)) || FAILED(hr = document.As(&io))) return hresult_text(hr);
  if (FAILED(hr = io->LoadXml(HStringReference(xml.c_str(), static_cast<UINT32>(xml.size())).Get())))
    return hresult_text(hr);

  ComPtr<IToastNotificationFactory> factory;
  hr = RoGetActivationFactory(HStringReference(RuntimeClass_Windows_UI_Notifications_ToastNotification).Get(),
                              IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hresult_text(hr);
  ComPtr<IToastNotification> toast;
  if (FAILED(hr = factory->CreateToastNotification(document.Get(), &toast))) return hresult_text(hr);

  std::string id;
  {
    std::lock_guard lock(impl_->mu);
    // The number is used up even when a later step fails, so ids may have gaps but two toasts
    // shown at once do not share one.
    id = std::to_string(impl_->next_id++);
  }
  Impl* impl = impl_.get();
  EventRegistrationToken token;
  // The handlers run after show has returned, so they hold their own copy of the id.
  hr = toast->add_Activated(
      Callback<ITypedEventHandler<ToastNotification*, IInspectable*>>(
          [impl, id](IToastNotification*, IInspectable* args) -> HRESULT {
            Response response;
            response.id = id;
            response.action = {ActionKind::Default, {}};
            ComPtr<IToastActivatedEventArgs> activated;
            // The event arguments arrive as a general interface. If they are missing or of another
            // type, the click is still delivered, just with empty user info.
            if (args && SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&activated)))) {
              HSTRING arguments = nullptr;
              if (SUCCEEDED(activated->get_Arguments(&arguments))) {
                UINT32 len = 0;
                const wchar_t* raw = WindowsGetStringRawBuffer(arguments, &len);
                // The raw buffer belongs to the HSTRING, so it must be decoded before the string
                // is deleted.
                response.user_info = decode_user_info(narrow(raw, len));
                WindowsDeleteString(arguments);
              }
            }
            impl->deliver(response);
            return S_OK;
          })
          .Get(),
      &token);
  if (FAILED(hr)) return hresult_text(hr);
  hr = toast->add_Dismissed(
      Callback<ITypedEventHandler<ToastNotification*, ToastDismissedEventArgs*>>(
          [impl, id](IToastNotification*, IToastDismissedEventArgs*) -> HRESULT {
            // The dismissal reason is not read: a timeout and a swipe away both arrive as Dismiss.
            Response response;
            response.id = id;
            response.action = {ActionKind::Dismiss, {}};
            impl->deliver(response);
            return S_OK;
          })
          .Get(),
      &token);
  if (FAILED(hr)) return hresult_text(hr);

  if (FAILED(hr = impl_->notifier->Show(toast.Get()))) return hresult_text(hr);
  return std::nullopt;
}

}  // namespace ws::toast

#endif  // _WIN32
