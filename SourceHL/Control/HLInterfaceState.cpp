/*
 * Derives each control's label, enabled and hidden state purely from the inputs, keeping no state.
 * Editing hides the progress line, the chooser and the media pane, and each editor pane shows only
 * while editing with its identifier set.
 */
#include "SourceHL/Control/HLInterfaceState.h"

HLInterfaceState hl_interfaceStateOf(const HLInterfaceInputs &in)
{
    HLInterfaceState out;
    if (in.isEditing) {
        out.editLabel = "Stop Editing";
    } else {
        // The last matching kind wins.
        out.editLabel = "Edit";
        // With several identifiers set, later checks overwrite earlier ones: a slideshow with a
        // render item reads Edit Photo or Edit Video, and audio beats all.
        if (in.slideshow)
            out.editLabel = "Edit Slideshow";
        if (in.transition)
            out.editLabel = "Edit Transition";
        if (in.render)
            out.editLabel = in.renderIsVideo ? "Edit Video" : "Edit Photo";
        if (in.text)
            out.editLabel = "Edit Text";
        if (in.audio)
            out.editLabel = "Edit Audio";
    }
    out.editEnabled = in.canEdit;
    out.imageHidden = in.isEditing && in.render;
    out.textHidden = in.isEditing && (in.render || in.text);
    out.progressHidden = in.isEditing;
    out.mediaLabel = in.isOnMedia ? "Theme" : "Media";
    // A render or audio choice alone leaves the chooser disabled, even with items.
    out.chooserEnabled = in.hasItems && (in.slideshow || in.transition || in.text);
    out.sortEnabled = in.hasItems;
    out.playEnabled = in.hasItems;
    out.exportEnabled = in.hasItems;
    out.playImage = in.isPlaying ? "Pause" : "Play";
    out.playCaption = in.isPlaying ? "Pause" : "Play";
    out.mediaPaneHidden = !in.isOnMedia || in.isEditing;
    out.chooserHidden = in.isOnMedia || in.isEditing;
    out.slideshowEditorShown = in.isEditing && in.slideshow;
    out.transitionEditorShown = in.isEditing && in.transition;
    out.imageEditorShown = in.isEditing && in.render;
    out.textEditorShown = in.isEditing && in.text;
    out.audioEditorShown = in.isEditing && in.audio;
    return out;
}
