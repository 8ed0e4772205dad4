// The document's colours as swatches, as the host offers them: each one can
// be dragged onto a palette that takes colours. The drag carries the colour
// as text too ("#rrggbb"), so other places that take text take it.

let dragged = null;

// The "#rrggbb" of the swatch being dragged from this panel, or null.
export function draggedSwatch() { return dragged; }

export class SwatchesPanel {
  constructor(list) {
    this.list = list;
    this.key = '';
  }

  update(swatches) {
    const entries = Array.isArray(swatches) ? swatches.filter((s) => /^#[0-9a-f]{6}$/.test(s.colour)) : [];
    const key = JSON.stringify(entries);
    if (key === this.key) return;
    this.key = key;
    this.list.replaceChildren(...entries.map((swatch, index) => {
      const item = document.createElement('li');
      item.className = 'swatch';
      item.draggable = true;
      item.title = `${swatch.name} (${swatch.colour}): drag it onto the color list`;
      item.dataset.test = `swatch-${index}`;
      item.dataset.colour = swatch.colour;
      item.style.background = swatch.colour;
      item.setAttribute('aria-label', swatch.name);
      item.addEventListener('dragstart', (event) => {
        dragged = swatch.colour;
        event.dataTransfer.effectAllowed = 'copy';
        event.dataTransfer.setData('text/plain', swatch.colour);
      });
      item.addEventListener('dragend', () => {
        dragged = null;
      });
      return item;
    }));
    if (entries.length === 0) {
      const empty = document.createElement('li');
      empty.className = 'swatches-empty';
      empty.textContent = 'The document paints no colours.';
      this.list.appendChild(empty);
    }
  }
}
