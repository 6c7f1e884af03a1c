#pragma once

#include "FormsAdapter.h"
#include "OptionSet.h"
#include "VirtualNode.h"

#include <windows.h>

namespace vtree {

enum class TChangeReason {
    crIgnore,
    crAccumulated,
    crChildAdded,
    crChildDeleted,
    crNodeAdded,
    crNodeCopied,
    crNodeMoved,
};
using enum TChangeReason;

enum class TVTCellPaintMode { cpmPaint, cpmGetContentMargin };
using enum TVTCellPaintMode;

enum class TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
using enum TVTImageKind;

enum class TVSTTextType { ttNormal, ttStatic };
using enum TVSTTextType;

enum class TVTIncrementalSearch { isAll, isNone, isInitializedOnly, isVisibleOnly };
using enum TVTIncrementalSearch;

enum class TSortDirection { sdAscending, sdDescending };
using enum TSortDirection;

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using enum TBiDiMode;

enum class TVTMiscOption {
    toCheckSupport,
    toToggleOnDblClick,
};
using enum TVTMiscOption;
using TVTMiscOptions = TOptionSet<TVTMiscOption>;

enum class TVTPaintOption {
    toHideFocusRect,
    toHideSelection,
    toPopupMode,
    toShowButtons,
    toShowRoot,
    toAlwaysHideSelection,
};
using enum TVTPaintOption;
using TVTPaintOptions = TOptionSet<TVTPaintOption>;

enum class TVTSelectionOption {
    toDisableDrawSelection,
    toExtendedFocus,
    toFullRowSelect,
    toMiddleClickSelect,
    toMultiSelect,
    toRightClickSelect,
};
using enum TVTSelectionOption;
using TVTSelectionOptions = TOptionSet<TVTSelectionOption>;

struct TVirtualTreeOptions {
    TVTMiscOptions MiscOptions{toToggleOnDblClick};
    TVTPaintOptions PaintOptions{toShowButtons, toShowRoot};
    TVTSelectionOptions SelectionOptions;
};

enum class THitPosition {
    hiAbove,
    hiBelow,
    hiNowhere,
    hiOnItem,
    hiOnItemButton,
    hiOnItemCheckbox,
    hiOnItemIndent,
    hiOnItemLabel,
    hiOnItemLeft,
    hiOnItemRight,
    hiOnNormalIcon,
    hiToLeft,
    hiToRight,
};
using enum THitPosition;
using THitPositions = TOptionSet<THitPosition>;

struct THitInfo {
    PVirtualNode HitNode = nullptr;
    THitPositions HitPositions;
    TColumnIndex HitColumn = NoColumn;
};

// A mouse message as the press and double-click hooks receive it, positions in client coordinates.
struct TWMMouse {
    UINT Msg = 0;
    WPARAM Keys = 0;
    int XPos = 0;
    int YPos = 0;
};

struct TWMKey {
    UINT Msg = WM_KEYDOWN;
    WORD CharCode = 0;
    LPARAM KeyData = 0;
    LRESULT Result = 0;
};

struct TWMKillFocus {
    UINT Msg = WM_KILLFOCUS;
    HWND FocusedWnd = nullptr;
    LRESULT Result = 0;
};

} // namespace vtree
