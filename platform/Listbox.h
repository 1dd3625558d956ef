// A list of rows with owner-painted cells, row tags, multiple selection and file drops.
// A model/view list: rows are data, never a widget each.
#pragma once
#include "Control.h"
#include "Core.h"
#include "Event.h"
#include "Files.h"
#include "MenuBar.h"
#include "Variant.h"

#include <optional>
#include <string_view>

// The items of one drop, walked from the first. Each item is made when the walk reaches it, so a
// drop of many files never holds them all at once. Valid only while the drop event is raised.
class DragItem {
 public:
  // uriList: the drag's text/uri-list bytes, one address a line.
  explicit DragItem(std::string_view uriList);
  bool FolderItemAvailable() const;
  std::shared_ptr<::FolderItem> FolderItem() const;  // nullptr when the item is not a file
  bool NextItem();  // false when there is no further item

  // The path that a text/uri-list line names, as the bytes on disk; nullopt when the line is no
  // file address.
  static std::optional<String> LocalPath(std::string_view line);
  // The next address line of a text/uri-list at or after pos (blank lines and comments skipped);
  // false at the end.
  static bool NextLine(std::string_view list, size_t& pos, std::string_view& line);

 private:
  bool Load();  // the next line's item; false at the end
  std::string_view list_;
  size_t next_ = 0;  // where the line after the current one starts
  bool atItem_ = false;
  std::shared_ptr<::FolderItem> item_;
};

class Listbox : public Control {
 public:
  Listbox();
  ~Listbox() override;

  void AddRow(const String& text);
  void AddRow(const std::vector<String>& cells);
  void RemoveRow(int64 row);
  void DeleteAllRows();
  int64 ListCount() const;
  int64 LastRowIndex() const;  // the row added last; -1 when there are none
  String Cell(int64 row, int64 column) const;
  void SetCell(int64 row, int64 column, const String& text);
  Variant RowTagAt(int64 row) const;
  void SetRowTagAt(int64 row, const Variant& tag);
  bool Selected(int64 row) const;
  void SetSelected(int64 row, bool selected);
  int64 SelectedRowCount() const;
  // The index of the topmost visible row.
  int64 ScrollPosition() const;
  void SetScrollPosition(int64 row);

  // After this, drags that carry files are accepted and their drop raises DropObject; other drags
  // (text, rows, addresses none of which is a local file) are refused. While the drop is taken
  // (DropObject and the layout of the rows it leaves) the busy cursor shows.
  void AcceptFileDrop(const FileType& type);

  // Settings.
  void SetDefaultRowHeight(int pixels);
  int DefaultRowHeight() const { return rowHeight_; }
  void SetFontName(const String& name);
  void SetFontSize(double pixels);  // 0 = the default size
  void SetHasBorder(bool on);
  void SetHasHeader(bool on);
  void SetColumnCount(int count);
  void SetHasVerticalScrollbar(bool on);
  void SetHasHorizontalScrollbar(bool on);
  void SetAllowFocusRing(bool on);
  void SetRowSelectionType(int type);  // 0 single, 1 multiple
  void SetAllowRowDragging(bool on);
  bool AllowRowReordering = false, AllowResizableColumns = false, AllowExpandableRows = false;
  bool AllowAutoHideScrollbars = true, RequiresSelection = false, DropIndicatorVisible = false;

  // Events; the list is passed first.
  Event<void(Listbox&)> Open;
  // True: the handler drew the whole background.
  Event<bool(Listbox&, Graphics&, int64 row, int64 column)> CellBackgroundPaint;
  // True: the handler drew the text; otherwise the list draws it in the context's ForeColor.
  Event<bool(Listbox&, Graphics&, int64 row, int64 column, int64 x, int64 y)> CellTextPaint;
  Event<void(Listbox&, DragItem&, int64 action)> DropObject;
  // key: the key's one-character text (Backspace Chr(8), Delete Chr(127), arrows Chr(28) to Chr(31)).
  // True ends the list's own handling of the key.
  Event<bool(Listbox&, const String& key)> KeyDown;
  // Items appended to base are shown as the contextual menu.
  Event<bool(Listbox&, MenuItem& base, int64 x, int64 y)> ConstructContextualMenu;
  Event<bool(Listbox&, MenuItem& chosen)> ContextualMenuAction;
  // True ends the list's own handling of the press (and of a contextual menu it would open).
  Event<bool(Listbox&, int64 x, int64 y)> MouseDown;

  void _RaiseOpen() override { Open.Raise(*this); }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int rowHeight_ = 20;
};
