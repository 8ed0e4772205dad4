// The page's data-test hooks (host/studio/web), in one place.
const hook = (name) => `[data-test="${name}"]`;

export const hooks = {
  view: hook('canvas'), // receives the mouse over the artboard
  artboard: hook('artboard'),
  documentImage: hook('document-image'), // the host's document.svg as an image
  overlay: hook('overlay'), // what the annotators drew and the selection, screen pixels
  tool: (index) => hook(`tool-${index}`),
  undo: hook('undo'),
  redo: hook('redo'),
  save: hook('save'),
  progress: hook('progress'),
  progressCancel: hook('progress-cancel'),
  dialog: hook('dialog'),
  dialogItem: (item) => hook(`dialog-item-${item}`),
  // A row of a palette's list box: palette-NAME-item-ID-row-N.
  paletteRow: '[data-test^="palette-"][data-test*="-row-"]',
};
