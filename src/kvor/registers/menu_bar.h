// The register's menu bar: a text bar on the action-bar row whose captions carry a "~" before their
// letter, each item run by its own keys (single letters) or by a click on its caption; an item may
// hold a submenu, which drops down under its caption.  A disabled item is dimmed and its keys are
// free for other uses.  The bar of the running register is remembered so that the numbered helpers
// (NMDELMENU ...) can change it while it runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

class BWvtMenu {
 public:
  // One item: its keys (a key code or an array of them), its action block or its submenu, and
  // whether it is enabled.
  struct Entry {
    std::string caption;  // code page 852, "~" before the letter
    rt::Value keys;
    rt::Value action;
    std::shared_ptr<BWvtMenu> submenu;
    bool enabled = true;
  };

  // Empties the items and names the menu.  (Create)
  void Create(const std::string& caption);
  // Adds an item running a block, or holding a submenu, and binds its keys.  (AddItem)
  bool AddItem(const std::string& caption, const rt::Value& action, const rt::Value& keys);
  bool AddItem(const std::string& caption, std::shared_ptr<BWvtMenu> submenu, const rt::Value& keys);
  // Item n (1-based) removed with its keys released; false when there is none.  (DelItem)
  bool DelItem(size_t n);
  // Item n enabled with its keys bound, or disabled with its keys released.  (EnableItem, DisableItem)
  bool EnableItem(size_t n);
  bool DisableItem(size_t n);
  // The position of the first item with that caption, 0 when none.  (FindItembyCaption)
  size_t FindItembyCaption(const std::string& caption) const;
  // Binds the keys of an enabled item n: those of a submenu's items and the item's own keys, which
  // open the drop-down; else the item's block on each of its keys.  (SetHotKey, SetHotKeys)
  void SetHotKey(size_t n);
  const std::vector<Entry>& SetHotKeys();
  // Releases them.  (UnSetHotKey, UnSetHotKeys)
  void UnSetHotKey(size_t n);
  void UnSetHotKeys();

  const std::string& caption() const { return caption_; }
  const std::vector<Entry>& items() const { return aHotKeys_; }

 private:
  std::string caption_;
  std::vector<Entry> aHotKeys_;
};

using MenuRef = std::shared_ptr<BWvtMenu>;

// A menu from a definition: items {caption, key or keys, action block or array of items for a
// submenu, access level}.  An item whose level the user lacks is disabled (6 lets everyone
// through).  Nothing, after "Błędne parametry.", for a definition that is no array or is empty.
// (SETMENU)
MenuRef SETMENU(const rt::Value& definition);
// Installs the menu as the running register's bar on the bar row and draws it.  (SETEWIDMENUBAR)
void SETEWIDMENUBAR(const MenuRef& menu);
// The running register's bar; nothing when none runs.
MenuRef currentMenuBar();
// Draws the running register's bar again.
void drawMenuBar();
// Runs the item whose caption the last click hit on the bar: its block, or its submenu dropped
// down under the caption and the chosen item's block.  (ACTIVATEMENU)
void ACTIVATEMENU(const MenuRef& menu);
// The key whose event is a menu event (the left button, or DODMOUSEBTN's code).
int menuEventKey();

// Standard item n (1 to 8) of the running bar deleted, disabled or enabled, when the item at
// position n still carries its standard caption.  (NMDELMENU, NMDISABLEMENU, NMENABLEMENU)
void NMDELMENU(int n);
void NMDISABLEMENU(int n);
void NMENABLEMENU(int n);
// The same with FLAGMTEWID true; otherwise the text action bar's item n is removed or restored
// (DELMENU, RESTMENU).  (NMADISABLEMENU, NMAENABLEMENU)
void NMADISABLEMENU(int n);
void NMAENABLEMENU(int n);
// The standard caption of item n (1 to 8), "" for another n.
std::string standardMenuCaption(int n);

// A label trimmed and without the dots that pad it to the common width.  (REMOVEDOT)
std::string REMOVEDOT(const std::string& text);

// While a register or form with a menu bar waits: the cursor off and every mouse event read, so that
// clicks reach the bar; both put back at the end.
class MenuBarInput {
 public:
  MenuBarInput();
  ~MenuBarInput();
  MenuBarInput(const MenuBarInput&) = delete;
  MenuBarInput& operator=(const MenuBarInput&) = delete;

 private:
  int shape_, mask_;
};

// The keys a register or form with a menu bar binds while it waits for a key: its own, the running
// bar's letters and the menu event.  Bound when made, released at the end (however it ends) and
// around every block that runs.
class MenuBarKeys {
 public:
  MenuBarKeys(std::function<void()> bindOwn, std::function<void()> releaseOwn);
  ~MenuBarKeys();
  MenuBarKeys(const MenuBarKeys&) = delete;
  MenuBarKeys& operator=(const MenuBarKeys&) = delete;

  void bind();
  void release();

 private:
  std::function<void()> bindOwn_, releaseOwn_;
  bool bound_ = false;
};

// Reads keys until Esc, or until `ended` says so after a block: a key with a bound block has it run
// through `run` with the keys released, and the bar is drawn again.
void menuBarLoop(MenuBarKeys& waiting, const std::function<void(const rt::BlockRef&)>& run,
                 const std::function<bool()>& ended);

// The bar of a register run remembered while it runs; the previous one comes back at the end.
class MenuBarScope {
 public:
  MenuBarScope();
  ~MenuBarScope();
  MenuBarScope(const MenuBarScope&) = delete;
  MenuBarScope& operator=(const MenuBarScope&) = delete;

 private:
  MenuRef previous_;
};

}  // namespace kvor
