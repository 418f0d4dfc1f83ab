// The WebView2 COM interfaces this program uses, declared by hand (no SDK is available to the
// build). Layout rules that make these match the runtime's vtables: single inheritance from
// IUnknown (or the named base), pure virtual methods in slot order, no virtual destructor, no
// overloads, STDMETHODCALLTYPE everywhere. Interfaces and members the program never calls are
// still declared, because they hold slots. webview2_abi_win_test.cpp checks every slot number.
#pragma once

#include <eventtoken.h>
#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace webview2 {

// A GUID from its registry text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", at compile time, so the
// IIDs below are written exactly as published.
constexpr uint32_t hex_digit(char c) {
  // Maps one hex character to its value 0 to 15, in either case, so 'c' and 'C' both give 12. Any
  // other character reaches the throw. Inside a constant evaluation, such as the iid initializers
  // below, a throw makes the expression non-constant, so a bad character stops the build instead
  // of yielding a wrong GUID.
  return c >= '0' && c <= '9'   ? uint32_t(c - '0')
         : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                : throw "not a hex digit";
}
// Reads `digits` characters, most significant first, multiplying the running value by 16 before
// adding each digit: "1A" with 2 digits gives (0*16+1)*16+10 = 26. No caller asks for more than
// eight digits, and 16^8 is exactly 2^32, so Data1 fits in uint32_t without overflow. No
// terminator is checked; the caller must guarantee that the characters exist.
constexpr uint32_t hex_value(const char* s, int digits) {
  uint32_t v = 0;
  // The loop visits characters left to right, so the first character ends up in the highest hex
  // position, as in the written GUID text.
  for (int i = 0; i < digits; ++i) v = v * 16 + hex_digit(s[i]);
  return v;
}
// Taking the text as an array reference makes its length N a compile-time constant. N counts the
// closing NUL, so the 36 characters of the bare form give 37. A braced form, like the 38
// characters StringFromGUID2 prints, therefore fails the static_assert.
template <size_t N>
constexpr GUID guid(const char (&s)[N]) {
  static_assert(N == 37, "GUID text has 36 characters");
  // The dashes must sit at 8, 13, 18 and 23 of the 8-4-4-4-12 layout. Checking them first is what
  // lets every digit offset below be a fixed constant.
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "misplaced dash";
  // Data1 comes from the 8 digits at 0, Data2 from the 4 at 9, and Data3 from the 4 at 14. Four
  // hex digits never exceed 0xFFFF, so the casts to unsigned short lose nothing. Data4 starts
  // zeroed here and is filled by the loop below.
  GUID g{hex_value(s, 8),
         static_cast<unsigned short>(hex_value(s + 9, 4)),
         static_cast<unsigned short>(hex_value(s + 14, 4)),
         {}};
  // These are the start offsets of Data4's eight byte pairs. Two come from the group at 19 to 22
  // and six from the 12 digits after the dash at 23. So Data4[2] comes from characters 24 and 25,
  // and Data4[7] from 34 and 35. Unlike Data1 to Data3, these bytes are stored in text order,
  // which is the standard GUID text layout; the InterfaceIds test compares the result with the
  // system's own parse.
  const int at[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  // Each pass reads exactly two digits, so every byte stays within 0 to 255 and the cast to
  // unsigned char drops nothing.
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<unsigned char>(hex_value(s + at[i], 2));
  return g;
}

// The member order A, R, G, B is the one the runtime reads. The struct is passed by value to
// put_DefaultBackgroundColor, so each byte must sit at a fixed offset.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};
// Fixing the size at 4 with A at offset 0 and B at offset 3 leaves no room for padding, so R and G
// must be at offsets 1 and 2.
static_assert(sizeof(COREWEBVIEW2_COLOR) == 4 && offsetof(COREWEBVIEW2_COLOR, A) == 0 &&
              offsetof(COREWEBVIEW2_COLOR, B) == 3);
// Both types cross into the runtime by value: the token in every remove_ call and BOOL in every
// put_ of a flag. Their sizes must therefore match what the runtime reads from the call.
static_assert(sizeof(EventRegistrationToken) == 8 && sizeof(BOOL) == 4);

// The fixed int32_t underlying type keeps the enum at 4 bytes when it is passed by value to
// MoveFocus, whatever enumerators are listed.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
static_assert(sizeof(COREWEBVIEW2_MOVE_FOCUS_REASON) == 4);

// How a controller reads its bounds (Controller3). Only its size matters here.
enum COREWEBVIEW2_BOUNDS_MODE : int32_t {};
// The enum has no enumerators but does have a fixed underlying type, so it can still hold any
// int32_t value. put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE{}) passes 0, and get_BoundsMode can
// return whatever value the runtime reports.
static_assert(sizeof(COREWEBVIEW2_BOUNDS_MODE) == 4);

// Why a navigation did not succeed (NavigationCompleted). Only the values named here are used.
enum COREWEBVIEW2_WEB_ERROR_STATUS : int32_t {
  // Values the runtime reports that are not listed here still fit, because the fixed underlying
  // type makes every int32_t value valid for this enum. Code that compares against these names
  // must expect other values as well.
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
};
static_assert(sizeof(COREWEBVIEW2_WEB_ERROR_STATUS) == 4);

// Which process of the runtime failed (ProcessFailed).
enum COREWEBVIEW2_PROCESS_FAILED_KIND : int32_t {
  // These numbers are what get_ProcessFailedKind writes, so each enumerator's value must match,
  // not only its name. The EnumValues test pins all ten.
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED = 7,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED = 8,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED = 9,
};
static_assert(sizeof(COREWEBVIEW2_PROCESS_FAILED_KIND) == 4);

// These are declared ahead so that the handler Invoke signatures and the getters below can take
// pointers to them before their full definitions appear.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2Settings;
struct ICoreWebView2WebMessageReceivedEventArgs;

// An event pair whose handler type this program never needs: the handler is passed as IUnknown.
#define WEBVIEW2_UNUSED_EVENT(Name)                                                                   \
  virtual HRESULT STDMETHODCALLTYPE add_##Name(IUnknown* handler, EventRegistrationToken* token) = 0; \
  virtual HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) = 0

// A handler of this type is the last argument of the creation export (CreateEnvironmentFn). The
// runtime reports the outcome through its Invoke as errorCode, together with the created
// environment.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // A static constexpr data member is implicitly inline, so each iid is a single compile-time
  // constant. A malformed text makes guid throw during constant evaluation and stops the build.
  static constexpr GUID iid = guid("4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D");
  // Invoke is the only method after IUnknown's three, so it occupies slot 3. The same holds for
  // every handler below.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* createdEnvironment) = 0;
};

// Passed to ICoreWebView2Environment::CreateCoreWebView2Controller. Invoke receives the outcome
// and, with it, the new controller.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID iid = guid("6C4819F3-C9B7-4260-8127-C9F5BDE7F68C");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* createdController) = 0;
};

// Passed to ExecuteScript. Invoke receives the script's result already serialized as JSON text,
// not as a typed value.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID iid = guid("49511172-CC67-4BCA-9923-137112F4C4CC");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR resultObjectAsJson) = 0;
};

// Passed to AddScriptToExecuteOnDocumentCreated. The id delivered to Invoke is a string of the
// kind RemoveScriptToExecuteOnDocumentCreated takes.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID iid = guid("B99369F3-9B11-47B5-BC6F-8E7895FCEA17");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};

// Registered through add_WebMessageReceived. Like every event handler here, it stays registered
// until remove_ is called with the token that add_ wrote.
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid = guid("57213F19-00E6-49FA-8E07-898EA01ECBD2");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Registered through add_NavigationStarting, slot 7 of ICoreWebView2.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID iid = guid("9ADBE429-F36D-432B-9DDC-F8881FBD76E3");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// Registered through add_NewWindowRequested, the last pair of slots in ICoreWebView2.
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID iid = guid("D4C185FE-C81C-4989-97AF-2D3FA7AB5651");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Registered through add_NavigationCompleted. For a given navigation it follows the
// NavigationStarting handler's call.
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr GUID iid = guid("D33A35BF-1C49-4F98-93AB-006E0533FE1C");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// Registered through add_ProcessFailed. The kind read from its args decides which of the outcomes
// described at the args interface applies.
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID iid = guid("79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// The program supplies this object as the options argument of the creation export, so here the
// runtime is the caller. Strings returned through LPWSTR* follow the COM rule: memory from
// CoTaskMemAlloc that the caller frees. Each getter precedes its setter, which fixes slots 3 to
// 10.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID iid = guid("2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;            // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;            // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                              // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                              // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;        // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;        // 8
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;   // 10
};

// Later option interfaces, each directly on IUnknown; the options object answers E_NOINTERFACE
// for all of them, so the runtime uses its defaults. Only their IIDs are needed.
inline constexpr GUID kIidEnvironmentOptions2 = guid("FF85C98A-1BA7-4A6B-90C8-2B752C89E9E2");
// Each constant is evaluated at compile time like the iid members, so a mistyped text stops the
// build. The InterfaceIds test also checks each one against the system's parse.
inline constexpr GUID kIidEnvironmentOptions3 = guid("4A5C436E-A9E3-4A2E-89C3-910D3513F5CC");
inline constexpr GUID kIidEnvironmentOptions4 = guid("AC52D13F-0D38-475A-9DCA-876580D6793E");
inline constexpr GUID kIidEnvironmentOptions5 = guid("0AE35D64-C47F-4464-814E-259C345D1501");
inline constexpr GUID kIidEnvironmentOptions6 = guid("57D29CC3-C84F-42A0-B0E2-EFFBD5E179DE");
inline constexpr GUID kIidEnvironmentOptions7 = guid("C48D539F-E39F-441C-AE68-1F66E570BDC5");
inline constexpr GUID kIidEnvironmentOptions8 = guid("7C7ECF51-E918-5CAF-853C-E9A2BCC27775");

// The environment arrives through the creation handler's Invoke. CreateCoreWebView2Controller
// starts building a view inside parentWindow and delivers the controller through its handler
// instead of returning it.
struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID iid = guid("B96D755E-0319-4E92-A296-23436F46A1FC");
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers, IUnknown** response) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;                    // 5
  // The macro expands to add_ then remove_, so this one line fills slots 6 and 7, each method
  // taking its handler as plain IUnknown.
  WEBVIEW2_UNUSED_EVENT(NewBrowserVersionAvailable);                                                      // 6, 7
};

// The controller arrives through the controller handler's Invoke. It governs the view's
// visibility, bounds, zoom and focus inside the parent window, and get_CoreWebView2 at slot 25
// leads to the view itself.
struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID iid = guid("4D00C0D1-9434-4EB6-8078-8697A560334F");
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;                           // 4
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;                                // 5
  // The RECT is passed by value, so its four LONG fields travel in the call itself, as the color
  // struct does for slot 27.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;                                 // 6
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;                      // 7
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;                       // 8
  // Each unused event pair still occupies two slots; removing one of these lines would shift every
  // later method down by two.
  WEBVIEW2_UNUSED_EVENT(ZoomFactorChanged);                                                      // 9, 10
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;        // 12
  WEBVIEW2_UNUSED_EVENT(MoveFocusRequested);                                                     // 13, 14
  WEBVIEW2_UNUSED_EVENT(GotFocus);                                                               // 15, 16
  WEBVIEW2_UNUSED_EVENT(LostFocus);                                                              // 17, 18
  WEBVIEW2_UNUSED_EVENT(AcceleratorKeyPressed);                                                  // 19, 20
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;                    // 21
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;                     // 22
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;                     // 23
  // Close is at slot 24, between NotifyParentWindowPositionChanged and get_CoreWebView2.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                                 // 24
  // As a COM out parameter, the pointer written here carries a reference that the caller must
  // Release.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;          // 25
};

// Runtime 89.0.774 and later; older runtimes answer E_NOINTERFACE.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  // Obtained with QueryInterface on a controller. Deriving from ICoreWebView2Controller puts its
  // two methods at 26 and 27, straight after get_CoreWebView2.
  static constexpr GUID iid = guid("C979903E-D4CA-4228-92EB-47EE3FA96EAB");
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0;  // 26
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0;   // 27
};

// Derives from ICoreWebView2Controller2, so its first method follows put_DefaultBackgroundColor at
// 28. A pointer obtained for this IID is also usable as either base.
struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  static constexpr GUID iid = guid("F9614724-5D2B-41DC-AEF7-73D62B51543B");
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;                 // 28
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;                  // 29
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;      // 30
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;       // 31
  WEBVIEW2_UNUSED_EVENT(RasterizationScaleChanged);                                            // 32, 33
  // Both BoundsMode methods pass the enum that has no named values; only its 4-byte size matters
  // for the call.
  virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) = 0;  // 34
  virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) = 0;   // 35
};

// External drop is allowed by default: a file dragged onto the web view is opened, not as a
// navigation of the view but through NewWindowRequested (a separate browser window or the file's
// own program, unless that request is handled). Older runtimes answer E_NOINTERFACE.
struct ICoreWebView2Controller4 : ICoreWebView2Controller3 {
  // Fourth link of the chain, adding slots 36 and 37. The test reaches every earlier boundary
  // through this type.
  static constexpr GUID iid = guid("97D418D5-A426-4E49-A151-E1A10F327D9E");
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) = 0;  // 36
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;   // 37
};

// Obtained through ICoreWebView2::get_Settings at slot 3. Each flag is a getter followed by its
// setter, so getters land on odd slots 3 to 19 and setters on even slots 4 to 20.
struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID iid = guid("E562E4F0-D7FA-43AC-8D71-C05150499F00");
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;                 // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;                  // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;             // 5
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;              // 6
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;   // 8
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;              // 9
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;               // 10
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;               // 12
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;   // 13
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;    // 14
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;           // 15
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;            // 16
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;            // 17
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;             // 18
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;       // 19
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;        // 20
};

// Obtained with QueryInterface on the settings object. Deriving from ICoreWebView2Settings places
// get_UserAgent at 21, right after put_IsBuiltInErrorPageEnabled.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  static constexpr GUID iid = guid("EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A");
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) = 0;  // 21
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) = 0;  // 22
};

// With FALSE the browser's own keys (reload, find, print, zoom, developer tools, back and
// forward) stop working; editing and movement keys and the window's Alt+F4 still work. Older
// runtimes answer E_NOINTERFACE.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  // Third link of the settings chain, continuing at 23 after put_UserAgent.
  static constexpr GUID iid = guid("FDB5AB74-AF33-4854-84F0-0A631DEB5EBA");
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;  // 23
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;   // 24
};

// Raised for every navigation of the top frame, the page's own load included, before anything
// is fetched; put_Cancel(TRUE) inside Invoke stops it and leaves the page as it was.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  // These args are passed to NavigationStartingEventHandler::Invoke. Cancel is a getter then a
  // setter, at 7 and 8.
  static constexpr GUID iid = guid("5B495469-E119-438A-9B18-7604F25F2E49");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                           // 3
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;     // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;           // 5
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** requestHeaders) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                       // 7
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                        // 8
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;         // 9
};

// Raised for window.open, Shift+click, middle-click and links with a target. Handled TRUE
// without a NewWindow opens no window at all; unhandled, a separate browser window opens.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  // These args are passed to NewWindowRequestedEventHandler::Invoke. Here each setter comes before
  // its getter, for NewWindow (4, 5) and Handled (6, 7), the reverse of the settings pairs, so
  // these must not be reordered to match.
  static constexpr GUID iid = guid("34ACB11C-FC37-4418-9132-F9C21D1EAFB9");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                        // 3
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;     // 4
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;    // 5
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                   // 6
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                  // 7
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown** deferral) = 0;            // 9
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown** value) = 0;        // 10
};

// Raised once per navigation, with the NavigationId of its NavigationStarting, also for one that
// was cancelled (IsSuccess FALSE, OPERATION_CANCELED).
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  // These args are passed to NavigationCompletedEventHandler::Invoke. When get_IsSuccess yields
  // FALSE, get_WebErrorStatus tells why.
  static constexpr GUID iid = guid("30D68B7D-20D9-4752-A9CA-EC8448FBB5C1");
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;                                     // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;                             // 5
};

// After BROWSER_PROCESS_EXITED the web view is closed for good; after RENDER_PROCESS_EXITED an
// error page has replaced the page. The other kinds the runtime recovers from by itself, or (an
// unresponsive renderer) keeps reporting while the page hangs.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  // A single getter at slot 3; its value is one of the process-failure kinds or another int32_t
  // the enum can still hold.
  static constexpr GUID iid = guid("8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) = 0;  // 3
};

// The args are passed to WebMessageReceivedEventHandler::Invoke. get_WebMessageAsJson returns the
// message serialized as JSON, while TryGetWebMessageAsString fails when the posted message was not
// a string.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID iid = guid("0F99A40C-E962-4207-9E92-E3D542EFF849");
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;                            // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;  // 5
};

// Reached through the controller's get_CoreWebView2. Its settings, navigation, script and
// messaging all run through this one interface.
struct ICoreWebView2 : IUnknown {
  static constexpr GUID iid = guid("76ECEACB-0462-4D94-AC83-423A6793775E");
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  // Navigate loads a URI, while NavigateToString loads the given HTML text directly. Each starts a
  // navigation that raises NavigationStarting and NavigationCompleted.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;           // 6
  // Events that the program handles get typed handler parameters here; every other event pair uses
  // the macro with IUnknown. The token that add_ writes is what remove_ takes back by value.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;    // 7
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;  // 8
  WEBVIEW2_UNUSED_EVENT(ContentLoading);                                                          // 9, 10
  WEBVIEW2_UNUSED_EVENT(SourceChanged);                                                           // 11, 12
  WEBVIEW2_UNUSED_EVENT(HistoryChanged);                                                          // 13, 14
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                                            EventRegistrationToken* token) = 0;    // 15
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;  // 16
  WEBVIEW2_UNUSED_EVENT(FrameNavigationStarting);                                                  // 17, 18
  WEBVIEW2_UNUSED_EVENT(FrameNavigationCompleted);                                                 // 19, 20
  WEBVIEW2_UNUSED_EVENT(ScriptDialogOpening);                                                      // 21, 22
  WEBVIEW2_UNUSED_EVENT(PermissionRequested);                                                      // 23, 24
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* eventHandler,
                                                      EventRegistrationToken* token) = 0;    // 25
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;  // 26
  // Registration completes asynchronously, and the handler's Invoke delivers the id that
  // identifies this script for later removal.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;                // 28
  // ExecuteScript returns before the script runs; its result arrives later through the handler's
  // Invoke as JSON.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;        // 29
  // The handler parameter is typed IUnknown, since only the slot position of CapturePreview has to
  // be right.
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(int imageFormat, IStream* imageStream, IUnknown* handler) = 0;  // 30
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                                                                  // 31
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;                            // 32
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;                        // 33
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;    // 34
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;  // 35
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                               IUnknown* handler) = 0;                             // 36
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;                                       // 37
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;                                            // 38
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;                                      // 39
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;                                                                  // 40
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;                                                               // 41
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, IUnknown** receiver) = 0;  // 42
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;                                                                    // 43
  // Slots 44 and 45 are the highest declared in this header. The test's fake vtable has 48
  // entries, so it reaches past them.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;    // 44
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;  // 45
};

#undef WEBVIEW2_UNUSED_EVENT

// The runtime library's creation export (x64 calling convention). The first argument's meaning
// is unknown; every known caller passes true.
inline constexpr char kCreateEnvironmentExport[] = "CreateWebViewEnvironmentWithOptionsInternal";
using CreateEnvironmentFn =
    HRESULT(STDMETHODCALLTYPE*)(bool, int runtime_kind, PCWSTR user_data_folder, IUnknown* options,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace webview2
