// Friends of the album owner may view its photos.
@id("friends view photos")
permit (
  principal in Group::"friends",
  action == Action::"view",
  resource in Album::"holidays"
);

// Nobody deletes photos from a locked album.
@id("locked albums")
forbid (
  principal,
  action == Action::"delete",
  resource
)
when { resource.locked };
