// The page's side of a layout's code (Module.kerbsideCodeBox), for "My levels" in the game:
// - offer(code): shows an exported code in a box at the top of the page and copies it to the
//   page's clipboard where the browser lets it; the box says whether it did, and its Copy
//   button (a tap on the page itself, which every browser accepts for copying) tries again;
// - askPaste(): opens the box for a code: the clipboard's text is taken at once where the
//   browser allows reading it, else the player pastes into the box (the paste is taken as it
//   comes) or types it and presses Import;
// - takePasted(): the code given to the box since the last call, or null;
// - takeAddressCode(): the page address's ?level=CODE the first time it is asked, or null;
//   the address then loses it, so a reload does not import the same layout again.
// Every text here is untrusted: it is kept as text (a field's value, never the page's HTML)
// and handed to the game, whose code reader checks it.
(function () {
  'use strict';
  if (typeof document === 'undefined' || typeof window === 'undefined') return;

  // Far more than a code takes; the game refuses anything this long anyway.
  var MOST = 65536;
  var pasted = null;
  var addressCode;
  var box = null, title, field, note, copyButton, importButton;

  function log(text) { console.info('kerbside: page: ' + text); }

  function button(label, onClick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.style.cssText = 'font: inherit; font-size: 1em; padding: 0.5em 1.2em; margin: 0 0.3em; ' +
      'border: 0; border-radius: 0.4em; background: #2e7d4f; color: #fff; cursor: pointer;';
    b.addEventListener('click', onClick);
    return b;
  }

  // The box, made once and kept hidden when not in use. Keys typed in it stay in it: the game
  // listens to the whole window for its own keys (and would keep Ctrl+V from pasting).
  function ensureBox() {
    if (box) return;
    box = document.createElement('div');
    box.id = 'kerbside-code-box';
    box.setAttribute('role', 'dialog');
    box.style.cssText = 'position: fixed; z-index: 15; left: 50%; top: 0.6em; ' +
      'transform: translateX(-50%); width: min(92vw, 40em); box-sizing: border-box; ' +
      'padding: 0.8em 1em; border-radius: 0.6em; background: rgba(16, 20, 24, 0.96); ' +
      'color: #e8eaed; font-family: system-ui, sans-serif; font-size: 16px; ' +
      'box-shadow: 0 0.3em 1.2em rgba(0, 0, 0, 0.5); display: none; touch-action: auto; ' +
      '-webkit-user-select: text; user-select: text;';
    title = document.createElement('div');
    title.style.cssText = 'font-weight: 700; margin-bottom: 0.4em;';
    field = document.createElement('textarea');
    field.id = 'kerbside-code-field';
    field.rows = 3;
    field.spellcheck = false;
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.style.cssText = 'width: 100%; box-sizing: border-box; resize: none; font: 14px/1.3 ' +
      'ui-monospace, monospace; word-break: break-all; padding: 0.4em; border-radius: 0.3em; ' +
      'border: 1px solid #3a4350; background: #0b0e11; color: #e8eaed; ' +
      '-webkit-user-select: text; user-select: text; touch-action: auto;';
    note = document.createElement('div');
    note.id = 'kerbside-code-note';
    note.style.cssText = 'margin: 0.4em 0; min-height: 1.3em; color: #aab2bd; font-size: 0.9em;';
    var row = document.createElement('div');
    row.style.cssText = 'text-align: right;';
    copyButton = button('Copy', function () { copy(field.value, true); });
    importButton = button('Import', function () { give(field.value); });
    var closeButton = button('Close', hide);
    closeButton.style.background = '#3a4350';
    row.appendChild(copyButton);
    row.appendChild(importButton);
    row.appendChild(closeButton);
    box.appendChild(title);
    box.appendChild(field);
    box.appendChild(note);
    box.appendChild(row);
    ['keydown', 'keyup', 'keypress'].forEach(function (type) {
      box.addEventListener(type, function (e) {
        e.stopPropagation();
        if (type === 'keydown' && e.key === 'Escape') hide();
      });
    });
    // Touches and clicks on the box are the box's, not the game's.
    ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'mouseup'].forEach(function (type) {
      box.addEventListener(type, function (e) { e.stopPropagation(); });
    });
    field.addEventListener('paste', function (e) {
      if (importButton.hidden) return;  // the box shows a code to copy
      var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      if (text) {
        e.preventDefault();
        field.value = text.slice(0, MOST);
        give(field.value);
      }
    });
    document.body.appendChild(box);
  }

  function show(mode) {
    ensureBox();
    var exporting = mode === 'export';
    title.textContent = exporting ? "This layout's code" : "Paste a layout's code";
    field.readOnly = exporting;
    field.placeholder = exporting ? '' : 'Paste the code here';
    copyButton.hidden = !exporting;
    importButton.hidden = exporting;
    // A phone held sideways is short: a smaller box leaves more of the game in sight.
    var short = window.innerHeight < 480;
    box.style.fontSize = short ? '14px' : '16px';
    box.style.padding = short ? '0.5em 0.8em' : '0.8em 1em';
    field.rows = short ? 2 : 3;
    box.style.display = 'block';
  }

  function hide() {
    if (!box) return;
    box.style.display = 'none';
    var canvas = document.getElementById('canvas');
    if (canvas && canvas.focus) canvas.focus();
  }

  function selectField() {
    try { field.focus(); field.select(); field.setSelectionRange(0, field.value.length); } catch (e) { /* not focusable now */ }
  }

  // The page's clipboard: the asynchronous clipboard where there is one, else the older copy
  // command on the selected field (allowed only during a tap on the page).
  function copy(text, fromTap) {
    var done = function () {
      note.textContent = 'Copied to the clipboard. Paste it to share the layout.';
      log('the code is on the clipboard');
    };
    var byHand = function (why) {
      selectField();
      var copied = false;
      if (fromTap) {
        try { copied = document.execCommand('copy'); } catch (e) { copied = false; }
      }
      if (copied) { done(); return; }
      note.textContent = fromTap ? 'Select the code and copy it.'
                                 : 'The browser did not let the game copy it: press Copy, or select it and copy it.';
      log('the code was not copied to the clipboard (' + why + ')');
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, function (e) {
        byHand(e && e.message ? e.message : String(e));
      });
    } else {
      byHand('no clipboard');
    }
  }

  function give(text) {
    pasted = String(text).slice(0, MOST);
    hide();
  }

  function offer(code) {
    show('export');
    field.value = String(code);
    note.textContent = '';
    selectField();
    copy(field.value, false);
  }

  function askPaste() {
    show('import');
    field.value = '';
    note.textContent = 'Paste the code into the box, or type it and press Import.';
    selectField();
    // Read at once only where the browser already allows it (no prompt over the game).
    if (!navigator.clipboard || !navigator.clipboard.readText || !navigator.permissions) return;
    navigator.permissions.query({ name: 'clipboard-read' }).then(function (state) {
      if (state.state !== 'granted') return null;
      return navigator.clipboard.readText().then(function (text) {
        if (text && box.style.display !== 'none' && !importButton.hidden && field.value === '') {
          field.value = text.slice(0, MOST);
          log('the code was read from the clipboard');
          give(field.value);
        }
      });
    }).catch(function () { /* the player pastes it */ });
  }

  function takePasted() {
    var text = pasted;
    pasted = null;
    return text;
  }

  function takeAddressCode() {
    if (addressCode !== undefined) return null;
    addressCode = null;
    var params = new URLSearchParams(location.search);
    if (!params.has('level')) return null;
    addressCode = (params.get('level') || '').slice(0, MOST);
    // Out of the address, so that a reload or a bookmark of this page does not import it again.
    params.delete('level');
    var rest = params.toString();
    try {
      history.replaceState(history.state, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
    } catch (e) { /* the address stays as it was */ }
    return addressCode;
  }

  Module['kerbsideCodeBox'] = { offer: offer, askPaste: askPaste, takePasted: takePasted,
                                takeAddressCode: takeAddressCode };
})();
